/* Force-included into FFmpeg's C files by scripts/build-deps: the float functions of the C
 * library are evaluated in double and rounded, so that glibc and mingw-w64, whose float functions
 * differ in their last bits, give the Opus and AAC decoders the same numbers and Linux and
 * Windows write the same chant bytes. */
#ifndef STADIVOX_SAME_MATH_H
#define STADIVOX_SAME_MATH_H
#include <math.h>

static inline float stadivox_exp2f(float x) { return (float)exp2((double)x); }
static inline float stadivox_expf(float x) { return (float)exp((double)x); }
static inline float stadivox_powf(float x, float y) { return (float)pow((double)x, (double)y); }
static inline float stadivox_log2f(float x) { return (float)log2((double)x); }
static inline float stadivox_logf(float x) { return (float)log((double)x); }
static inline float stadivox_log10f(float x) { return (float)log10((double)x); }
static inline float stadivox_cosf(float x) { return (float)cos((double)x); }
static inline float stadivox_sinf(float x) { return (float)sin((double)x); }
static inline float stadivox_tanf(float x) { return (float)tan((double)x); }
static inline float stadivox_atanf(float x) { return (float)atan((double)x); }
static inline float stadivox_cbrtf(float x) { return (float)cbrt((double)x); }

#define exp2f stadivox_exp2f
#define expf stadivox_expf
#define powf stadivox_powf
#define log2f stadivox_log2f
#define logf stadivox_logf
#define log10f stadivox_log10f
#define cosf stadivox_cosf
#define sinf stadivox_sinf
#define tanf stadivox_tanf
#define atanf stadivox_atanf
#define cbrtf stadivox_cbrtf
#endif
