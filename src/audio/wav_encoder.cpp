/*
 * Decodes a source through BASS block by block and writes it as a WAV file that takes the
 * destination's place at the final Commit. The header goes out first and its two size fields are
 * filled in after the last block, once the length is known. Failures throw, and the stream and the
 * progress window are released by their owners' destructors on the way out.
 */
#include "wav_encoder.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "file_system.h"
#include "wav_header.h"

namespace stadivox::audio {
namespace {

constexpr std::uint32_t kBlockSize = 10000;
// Decoded blocks reach the file in batches of about this size: one system call per 10000-byte
// block costs more than the batching, and the file is only renamed into place once complete.
constexpr std::size_t kWriteBatchSize = 1 << 20;

// Owns the BASS stream. If the constructor throws, the destructor does not run, so only a handle
// that was really opened is freed.
class DecodingStream {
public:
    explicit DecodingStream(const std::string& source)
        : handle_(BASS_StreamCreateFile(false, source.c_str(), 0, 0, BASS_STREAM_DECODE)) {
        if (handle_ == 0) {
            throw EncodingError("No audio can be decoded from " + source);
        }
    }
    DecodingStream(const DecodingStream&) = delete;
    DecodingStream& operator=(const DecodingStream&) = delete;
    ~DecodingStream() { BASS_StreamFree(handle_); }

    HSTREAM handle() const { return handle_; }

private:
    HSTREAM handle_;
};

// Ties the window to a scope, so it is also hidden when decoding or writing throws.
class ShownProgress {
public:
    explicit ShownProgress(ProgressDisplay& progress) : progress_(progress) {
        progress_.ShowWithoutWaiting();
    }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;
    ~ShownProgress() { progress_.Hide(); }

private:
    ProgressDisplay& progress_;
};

}  // namespace

void EncodeToWav(const std::string& destination, const std::string& source,
                 ProgressDisplay& progress) {
    // Opened before the writer, so a source without audio fails before any output is started.
    const DecodingStream stream(source);
    const HSTREAM handle = stream.handle();

    BASS_CHANNELINFO info;
    BASS_ChannelGetInfo(handle, &info);
    // BASS decodes to 16-bit samples unless the channel carries the 8-bit flag; float output is
    // not requested above.
    const auto bitsPerSample =
        static_cast<std::uint16_t>((info.flags & BASS_SAMPLE_8BITS) != 0 ? 8 : 16);
    float frequency = 0;
    BASS_ChannelGetAttribute(handle, BASS_ATTRIB_FREQ, &frequency);
    const auto sampleRate = static_cast<std::uint32_t>(std::trunc(frequency));

    AtomicFileWriter writer(PathFromUtf8(destination));
    File& file = writer.file();
    const WavHeader header =
        MakeWavHeader(static_cast<std::uint16_t>(info.chans), sampleRate, bitsPerSample);
    file.Write(std::string_view(header.data(), header.size()));
    std::uint64_t fileSize = kWavHeaderSize;

    {
        const ShownProgress shown(progress);
        // Blocks are fetched straight into the batch that goes to the file next.
        std::vector<char> batch(kWriteBatchSize + kBlockSize);
        std::size_t batched = 0;
        while (BASS_ChannelIsActive(handle) != BASS_ACTIVE_STOPPED) {
            // A fetch starts with at most 1048575 bytes batched, so the spare 10000 bytes at the
            // end of the batch always leave room for a full block.
            const std::uint32_t count =
                BASS_ChannelGetData(handle, batch.data() + batched, kBlockSize);
            // Must be tested before the count is used: the error value is the largest 32-bit
            // number and would be added as a length.
            if (count == BASS_DATA_ERROR) {
                throw EncodingError("Decoding failed in " + source);
            }
            fileSize += count;
            // Checked after each block, so an overlong source stops early instead of being decoded
            // to its end.
            if (!SizesForFile(fileSize)) {
                throw EncodingError("The decoded audio is too long for a WAV file: " + source);
            }
            batched += count;
            if (batched >= kWriteBatchSize) {
                file.Write(std::string_view(batch.data(), batched));
                // The file is made durable before it replaces the old chant; writing it back
                // while decoding goes on keeps that final wait short.
                file.StartWriteback();
                batched = 0;
            }
            // Decoding runs on the calling thread, so pending events are handled between blocks.
            progress.ProcessPendingEvents();
            const auto position =
                static_cast<std::int64_t>(BASS_ChannelGetPosition(handle, BASS_POS_BYTE));
            const auto length =
                static_cast<std::int64_t>(BASS_ChannelGetLength(handle, BASS_POS_BYTE));
            progress.SetPosition(ProgressPercent(position, length));
        }
        // Writes the remainder that never filled a batch.
        file.Write(std::string_view(batch.data(), batched));
    }

    const WavSizes sizes = *SizesForFile(fileSize);
    // In the 44-byte header the RIFF size sits at offset 4 and the data size at offset 40.
    file.WriteAt(4, std::string_view(LittleEndian32(sizes.riffSize).data(), 4));
    file.WriteAt(40, std::string_view(LittleEndian32(sizes.dataSize).data(), 4));
    // Must come last, once both sizes are in place, because this is what replaces the old file.
    writer.Commit();
}

}  // namespace stadivox::audio
