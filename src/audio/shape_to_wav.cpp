#include "audio/shape_to_wav.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/free_cores.h"
#include "audio/loudness_alongside.h"
#include "core/decoding_cores.h"
#include "core/file_system.h"
#include "core/wav_header.h"

namespace stadivox::audio {
namespace {

// Decoded data is read this much at a time, and goes to the file in pieces of about this size.
constexpr std::size_t kReadBytes = 1 << 20;

// A chant written as it is decoded: the frames the shape keeps go to the file as soon as no fade
// out can reach them, faded in where the fade in lies, and are measured beside the decoding;
// once the end is known the fade out is made, and the gain the loudness asks for is put on the
// file's samples where they lie. So only a fade out's frames and a few parts for the measuring
// are held, however long the chant.
class ShapedWavWriter {
public:
    ShapedWavWriter(const ChantShape& shape, const ShapeFrames& at, const DecodedFormat& format,
                    const std::string& source, const std::string& target)
        : source_(source),
          shape_(shape),
          at_(at),
          rate_(format.rate),
          channels_(static_cast<std::size_t>(format.channels)),
          writer_(PathFromUtf8(target)),
          meter_(format.rate, format.channels) {
        const WavHeader header = MakeWavHeader(static_cast<std::uint16_t>(format.channels),
                                               static_cast<std::uint32_t>(format.rate), 16);
        writer_.file().Write(std::string_view(header.data(), header.size()));
    }

    // Whether frames of the source past those decoded so far are still wanted.
    bool WantsMore() const { return !at_.end || decoded_ < *at_.end; }

    // The source's next frames, which may be changed where they lie (faded in).
    void Add(std::int16_t* samples, std::size_t frames) {
        const std::size_t from = decoded_;
        decoded_ += frames;
        const std::size_t keptFrom = std::max(from, at_.first);
        const std::size_t keptTo = std::min(decoded_, at_.end.value_or(decoded_));
        if (keptTo <= keptFrom) {
            return;
        }
        std::int16_t* kept = samples + (keptFrom - from) * channels_;
        std::size_t keptFrames = keptTo - keptFrom;
        // What a fade out may still reach waits; the rest is final, the frames waiting first.
        const std::size_t pendingFrames = pending_.size() / channels_;
        std::size_t final =
            pendingFrames + keptFrames - std::min(pendingFrames + keptFrames, at_.fadeOut);
        if (pendingFrames > 0 && final > 0) {
            const std::size_t fromPending = std::min(final, pendingFrames);
            MakeFinal(pending_.data(), fromPending);
            pending_.erase(pending_.begin(),
                           pending_.begin() + static_cast<std::ptrdiff_t>(fromPending * channels_));
            final -= fromPending;
        }
        // The rest straight from the decoded block, without a copy.
        MakeFinal(kept, final);
        kept += final * channels_;
        keptFrames -= final;
        pending_.insert(pending_.end(), kept, kept + keptFrames * channels_);
    }

    // Room where the decoder may put the next frames straight, when each of them will be kept
    // and final as it comes (no start still ahead, no end asked for, no fade out waiting): the
    // measuring's own buffer, so that the decoded sound is never copied. Empty otherwise.
    std::span<std::int16_t> RoomForNext() {
        if (at_.end || at_.fadeOut > 0 || decoded_ < at_.first || !pending_.empty()) {
            return {};
        }
        return meter_.Room();
    }
    // The decoder put `frames` frames in that room.
    void AddedInRoom(std::size_t frames) {
        decoded_ += frames;
        Write(meter_.Room().data(), frames);
        meter_.Added(frames);
    }

    std::expected<ShapeReport, ShapingFailure> Finish() {
        const auto kept = KeptFramesOf(shape_, at_, rate_, decoded_);
        if (!kept) {
            return std::unexpected(ShapingFailure{CutRefusalText(kept.error()), true});
        }
        const std::size_t pendingFrames = pending_.size() / channels_;
        FadeOut(pending_.data() + (pendingFrames - at_.fadeOut) * channels_, at_.fadeOut,
                channels_);
        MakeFinal(pending_.data(), pendingFrames);
        pending_.clear();
        const auto before = meter_.Finish();
        if (!before) {
            return std::unexpected(ShapingFailure{before.error()});
        }
        const auto report = GainFor(shape_, *before);
        if (!report) {
            return std::unexpected(ShapingFailure{report.error(), true});
        }
        if (const double factor = GainFactor(*report); factor != 1) {
            ScaleWrittenSamples(factor);
        }
        PatchSizes(writer_.file(), *SizesForFile(kWavHeaderSize + DataBytes()));
        writer_.Commit();
        return *report;
    }

private:
    // The next `frames` frames kept are final: faded in, written and measured.
    void MakeFinal(std::int16_t* samples, std::size_t frames) {
        if (frames > 0) {
            Write(samples, frames);
            meter_.Add(samples, frames);
        }
    }

    // Refused as soon as the chant outgrows a WAV file's 32-bit sizes.
    void Write(std::int16_t* samples, std::size_t frames) {
        final_ += frames;
        if (!SizesForFile(kWavHeaderSize + DataBytes())) {
            throw std::runtime_error("The decoded audio is too long for a WAV file: " + source_);
        }
        FadeIn(samples, final_ - frames, frames, at_.fadeIn, channels_);
        writer_.file().Write(std::string_view(reinterpret_cast<const char*>(samples),
                                              frames * channels_ * sizeof(std::int16_t)));
        // Without a gain the samples written are final: the disk may have them at once.
        if (!shape_.loudness) {
            writer_.file().StartWriteback();
        }
    }

    std::uint64_t DataBytes() const {
        return std::uint64_t{final_} * channels_ * sizeof(std::int16_t);
    }

    // The samples written are scaled where they lie, piece by piece on the free cores, the disk
    // taking each piece as soon as it is done, so that the flush before the rename finds little
    // left. (Asking for the whole file after each piece made the pass slower instead.)
    void ScaleWrittenSamples(double factor) {
        const SampleScaler scaler(factor);
        File& file = writer_.file();
        const std::size_t lanes = std::max<std::size_t>(1, DecodingCoreCount());
        const std::uint64_t dataBytes = DataBytes();
        const std::uint64_t pieces = (dataBytes + kReadBytes - 1) / kReadBytes;
        const bool scaled = RunOnFreeCores(lanes, [&](std::size_t lane) {
            std::vector<std::int16_t> piece(kReadBytes / sizeof(std::int16_t));
            auto* bytes = reinterpret_cast<char*>(piece.data());
            for (std::uint64_t i = lane; i < pieces; i += lanes) {
                const std::uint64_t at = kWavHeaderSize + i * kReadBytes;
                const auto wanted = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kReadBytes, dataBytes - i * kReadBytes));
                if (file.ReadAt(at, bytes, wanted) != wanted) {
                    throw std::runtime_error("The written samples could not be read back");
                }
                scaler.Scale(piece.data(), wanted / sizeof(std::int16_t));
                file.WriteAt(at, std::string_view(bytes, wanted));
                file.StartWriteback(at, wanted);
            }
        });
        if (!scaled) {
            throw std::runtime_error("The levelled samples could not be written");
        }
    }

    std::string source_;
    ChantShape shape_;
    ShapeFrames at_;
    int rate_ = 0;
    std::size_t channels_ = 0;
    AtomicFileWriter writer_;
    LoudnessAlongside meter_;
    std::size_t decoded_ = 0;            // frames of the source
    std::size_t final_ = 0;              // frames kept and written
    std::vector<std::int16_t> pending_;  // kept frames a fade out may still reach
};

// 8-bit sources are widened on the way: read whole, then shaped.
std::expected<ShapeReport, ShapingFailure> ShapeWhole(const std::string& source,
                                                      const ChantShape& shape,
                                                      const std::string& target) {
    auto sound = ReadPcmSound(source);
    if (!sound) {
        return std::unexpected(ShapingFailure{sound.error()});
    }
    const auto report = ShapeChant(*sound, shape);
    if (!report) {
        return std::unexpected(ShapingFailure{report.error(), true});
    }
    if (auto written = WritePcmSound(*sound, PathFromUtf8(target)); !written) {
        return std::unexpected(ShapingFailure{written.error()});
    }
    return *report;
}

}  // namespace

std::expected<ShapeReport, ShapingFailure> ShapeToWav(const std::string& source,
                                                      const ChantShape& shape,
                                                      const std::string& target) {
    auto opened = OpenDecoderOrSayWhy(source, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(ShapingFailure{opened.error()});
    }
    std::unique_ptr<Decoder> decoder = std::move(*opened);
    const DecodedFormat format = decoder->format();
    if (format.unsigned8Bit) {
        decoder.reset();
        return ShapeWhole(source, shape, target);
    }
    if (format.channels < 1 || format.rate <= 0) {
        return std::unexpected(ShapingFailure{"Decoding failed in " + source});
    }
    const auto at = FramesOfShape(shape, format.rate);
    if (!at) {
        return std::unexpected(ShapingFailure{at.error(), true});
    }
    try {
        ShapedWavWriter writer(shape, *at, format, source, target);
        std::vector<std::int16_t> block(kReadBytes / sizeof(std::int16_t));
        const auto frameBytes = static_cast<std::size_t>(format.BytesPerFrame());
        const std::size_t blockBytes = kReadBytes - kReadBytes % frameBytes;
        while (writer.WantsMore()) {
            const std::span<std::int16_t> room = writer.RoomForNext();
            const bool straight = !room.empty();
            const std::size_t wanted =
                straight ? std::min(blockBytes, room.size_bytes() - room.size_bytes() % frameBytes)
                         : blockBytes;
            const std::int64_t got = decoder->Read(
                reinterpret_cast<char*>(straight ? room.data() : block.data()), wanted);
            if (got == Decoder::kReadError) {
                return std::unexpected(ShapingFailure{"Decoding failed in " + source});
            }
            if (got == 0) {
                break;
            }
            const std::size_t frames = static_cast<std::size_t>(got) / frameBytes;
            if (straight) {
                writer.AddedInRoom(frames);
            } else {
                writer.Add(block.data(), frames);
            }
        }
        // The decoder's cores are free again for what is left to measure and scale.
        decoder.reset();
        return writer.Finish();
    } catch (const std::exception& error) {
        // File system errors, and anything else (memory): never past the caller's windows.
        return std::unexpected(ShapingFailure{error.what()});
    }
}

}  // namespace stadivox::audio
