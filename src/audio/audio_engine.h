#pragma once

// The program's audio engine: the operations it uses for decoding files and playing a
// preview, named as the program has always called them. Written for this program on top of
// libmpg123, libsndfile and Qt Multimedia; the only code that calls those libraries.
//
// Handles are 32-bit; 0 is no stream, and a handle is never given out twice in a run, so a
// stale handle that is freed again can never hit a newer stream. Every call comes from the
// user-interface thread.

#include <cstdint>

namespace stadivox::audio {

using HSTREAM = std::uint32_t;

inline constexpr std::uint32_t kEngineVersion = 0x02040000;  // 2.4

inline constexpr std::uint32_t BASS_STREAM_DECODE = 0x200000;
inline constexpr std::uint32_t BASS_SAMPLE_8BITS = 1;
inline constexpr std::uint32_t BASS_ATTRIB_FREQ = 1;
inline constexpr std::uint32_t BASS_POS_BYTE = 0;
inline constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
inline constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;
inline constexpr std::uint32_t BASS_DATA_ERROR = 0xFFFFFFFF;
inline constexpr std::uint64_t BASS_POSITION_ERROR = 0xFFFFFFFFFFFFFFFF;

struct BASS_CHANNELINFO {
    std::uint32_t freq = 0;
    std::uint32_t chans = 0;
    std::uint32_t flags = 0;
};

std::uint32_t BASS_GetVersion();

// Opens the platform's default output; `device` -1 is the default device. Fails (false) when
// there is no output or the engine is started already.
bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window,
               const void* classId);
// Releases the output and every stream.
bool BASS_Free();

// `file` is a UTF-8 path. Flags 0 make a stream that plays on the output; BASS_STREAM_DECODE
// one that is only read. 0 when the file holds no audio that can be decoded.
HSTREAM BASS_StreamCreateFile(bool fromMemory, const void* file, std::uint64_t offset,
                              std::uint64_t length, std::uint32_t flags);
// Refuses (false) 0 and handles that are freed already, without effect.
bool BASS_StreamFree(HSTREAM handle);

// Plays a stream once, from its start when `restart` is set.
bool BASS_ChannelPlay(HSTREAM handle, bool restart);
bool BASS_ChannelGetInfo(HSTREAM handle, BASS_CHANNELINFO* info);
bool BASS_ChannelGetAttribute(HSTREAM handle, std::uint32_t attribute, float* value);
// BASS_ACTIVE_STOPPED once a decoding stream has delivered everything, or after an error it
// cannot get past.
std::uint32_t BASS_ChannelIsActive(HSTREAM handle);
// Bytes placed in `buffer`, at most `length`; BASS_DATA_ERROR on an error.
std::uint32_t BASS_ChannelGetData(HSTREAM handle, void* buffer, std::uint32_t length);
// Bytes of decoded data delivered so far, and in all; BASS_POSITION_ERROR when unknown.
std::uint64_t BASS_ChannelGetPosition(HSTREAM handle, std::uint32_t mode);
std::uint64_t BASS_ChannelGetLength(HSTREAM handle, std::uint32_t mode);

}  // namespace stadivox::audio
