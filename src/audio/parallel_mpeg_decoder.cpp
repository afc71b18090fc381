// One MPEG layer III file decoded on several cores, every byte as one libmpg123 decoder gives
// it. The stream is cut at frame boundaries into pieces (of 256 frames unless told); each is
// decoded by a handle of its own, which first decodes:
//   - a silent frame made here (the piece's header at bitrate index 14, no padding, no CRC, all
//     side information zero) whose main data ends with exactly the bit reservoir the next frame
//     reaches back for, taken from the frames before it;
//   - kPrimingFrames real frames before the piece, whose samples are dropped: they bring the
//     IMDCT overlap and the synthesis filter to the state the sequential decoder has there.
// The synthesis filter's ring of 16 slots turns by 36 slots per MPEG-1 frame and 18 per MPEG-2
// frame: a handle starts where the frames decoded before it are a multiple of 4 (MPEG-1) or 8
// (MPEG-2/2.5), so that its ring has the sequential decoder's phase. Handles run without
// gapless trimming and Info frame detection; the trimming is done here by libmpg123's rules.
// Memory stays flat: a few slots of input and output, reused.
#include "audio/parallel_mpeg_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/mpeg_stream.h"
#include "audio/mpg123_library.h"
#include "audio/mpg123_support.h"
#include "core/decoding_cores.h"

namespace stadivox::audio {
namespace {


struct MemoryStream {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, std::size_t size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const std::size_t count = std::min(size, stream->size - stream->position);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<std::int64_t>(stream->position);
    } else if (whence == SEEK_END) {
        base = static_cast<std::int64_t>(stream->size);
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(stream->size)) {
        return -1;
    }
    stream->position = static_cast<std::size_t>(target);
    return static_cast<off_t>(target);
}

// The frames a piece's handle decodes before the piece, and the grid its handle starts on.
int PrimingFrames(const Layer3Header& header) {
    return header.Mpeg1() ? 1 : 2;
}

// One piece: its frames as a handle reads them, then its samples, trimmed.
struct Piece {
    enum class State { Free, Ready, Decoding, Done, Failed };
    State state = State::Free;
    std::int64_t firstFrame = 0;
    std::int64_t frames = 0;
    int droppedFrames = 0;
    std::vector<unsigned char> input;
    std::vector<char> output;
    std::size_t outputSize = 0;
};

class ParallelMpegDecoder final : public Decoder {
public:
    ParallelMpegDecoder(const std::string& utf8Path, const MpegStreamLayout& layout,
                        std::unique_ptr<Decoder> sequential, const PieceCuts& cuts)
        : layout_(layout),
          reader_(utf8Path, layout.firstAudioFrameOffset),
          sequential_(std::move(sequential)),
          consumerLease_(CoreLease::TryTakeForThisThread()),
          pieces_(std::max<std::size_t>(2 * DecodingCoreCount(), 3)) {
        format_ = sequential_->format();
        const Layer3Header& header = layout_.firstHeader;
        priming_ = PrimingFrames(header);
        frameBytes_ = static_cast<std::size_t>(header.SamplesPerFrame() * format_.BytesPerFrame());
        // Each piece after the first keeps the frames from its handle's start + 1 + priming
        // on; it starts before the end, and after the previous piece's priming frames.
        const int grid = header.Mpeg1() ? 4 : 8;
        const auto usable = [&](std::int64_t start) {
            return start % grid == 0 && start + 1 + priming_ < layout_.audioFrames &&
                   (handleStarts_.empty() ? start > 0 : start >= handleStarts_.back() + grid);
        };
        if (cuts.handleStarts.empty()) {
            for (std::int64_t start = cuts.every; usable(start); start += cuts.every) {
                handleStarts_.push_back(start);
            }
        } else {
            for (const std::int64_t start : cuts.handleStarts) {
                if (usable(start)) {
                    handleStarts_.push_back(start);
                }
            }
        }
        pieceCount_ = 1 + std::ssize(handleStarts_);
    }

    ~ParallelMpegDecoder() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        helpers_.clear();
    }

    std::int64_t Read(char* buffer, std::size_t size) override {
        std::size_t filled = 0;
        while (filled < size && !fallenBack_ && nextOut_ < pieceCount_) {
            QueuePieces();
            Piece& head = pieces_[static_cast<std::size_t>(nextOut_) % pieces_.size()];
            std::unique_lock lock(mutex_);
            if (head.state == Piece::State::Failed) {
                // Something the pieces did not reproduce: the one decoder takes over from the
                // start and passes over what was already given.
                fallenBack_ = true;
                break;
            }
            if (head.state != Piece::State::Done) {
                if (Piece* ready = FirstReady()) {
                    ready->state = Piece::State::Decoding;
                    lock.unlock();
                    Decode(*ready);
                } else {
                    changed_.wait(lock, [&] {
                        return head.state == Piece::State::Done ||
                               head.state == Piece::State::Failed;
                    });
                }
                continue;
            }
            lock.unlock();
            const std::size_t count = std::min(size - filled, head.outputSize - headOffset_);
            std::memcpy(buffer + filled, head.output.data() + headOffset_, count);
            filled += count;
            headOffset_ += count;
            if (headOffset_ == head.outputSize) {
                headOffset_ = 0;
                const std::lock_guard freeing(mutex_);
                head.state = Piece::State::Free;
                ++nextOut_;
            }
        }
        given_ += static_cast<std::int64_t>(filled);
        if (filled == 0 && fallenBack_) {
            return ReadSequentially(buffer, size);
        }
        return static_cast<std::int64_t>(filled);
    }

    std::int64_t LengthInBytes() override { return sequential_->LengthInBytes(); }

private:
    // Fills every free slot with the next piece, in order, and lends free cores to them.
    void QueuePieces() {
        for (;;) {
            if (nextIn_ == pieceCount_ || nextIn_ - nextOut_ >= std::ssize(pieces_)) {
                break;
            }
            Piece& piece = pieces_[static_cast<std::size_t>(nextIn_) % pieces_.size()];
            {
                const std::lock_guard lock(mutex_);
                if (piece.state != Piece::State::Free) {
                    break;
                }
            }
            const bool read = ReadPiece(piece, nextIn_);
            {
                const std::lock_guard lock(mutex_);
                piece.state = read ? Piece::State::Ready : Piece::State::Failed;
                ++nextIn_;
            }
            changed_.notify_all();
        }
        while (helpers_.size() + 1 < pieces_.size() / 2) {
            auto lease = CoreLease::TryTakeForHelper();
            if (!lease) {
                break;
            }
            try {
                helpers_.emplace_back([this, lease = std::move(*lease)] { Help(); });
            } catch (const std::system_error&) {
                break;  // no thread to be had: the pieces are decoded on the threads there are
            }
        }
    }

    // The frames of piece `index` as its handle reads them.
    bool ReadPiece(Piece& piece, std::int64_t index) {
        piece.firstFrame = index == 0 ? 0 : HandleStart(index) + 1 + priming_;
        const std::int64_t end = index + 1 == pieceCount_ ? layout_.audioFrames
                                                          : HandleStart(index + 1) + 1 + priming_;
        piece.frames = end - piece.firstFrame;
        piece.droppedFrames = index == 0 ? 0 : 1 + priming_;
        piece.input.clear();
        if (index > 0) {
            piece.input.insert(piece.input.end(), silentFrame_.begin(), silentFrame_.end());
            piece.input.insert(piece.input.end(), primingBytes_.begin(), primingBytes_.end());
        }
        // The next piece's handle starts with the silent frame in place of frame `gridFrame`.
        const std::int64_t gridFrame =
            index + 1 == pieceCount_ ? layout_.audioFrames : HandleStart(index + 1);
        for (; framesRead_ < end; ++framesRead_) {
            const auto frame = reader_.Next();
            if (!frame) {
                return false;
            }
            if (framesRead_ == gridFrame + 1) {
                MakeSilentFrame(frame->header, MainDataBegin(frame->bytes, frame->header));
                primingBytes_.clear();
            }
            if (framesRead_ > gridFrame) {
                primingBytes_.insert(primingBytes_.end(), frame->bytes.begin(), frame->bytes.end());
            }
            piece.input.insert(piece.input.end(), frame->bytes.begin(), frame->bytes.end());
            KeepMainData(frame->bytes.subspan(static_cast<std::size_t>(
                frame->header.SideInfoOffset() + frame->header.SideInfoBytes())));
        }
        return true;
    }

    // The last 511 bytes of main data: the most a frame's reservoir reaches back.
    void KeepMainData(std::span<const unsigned char> mainData) {
        reservoir_.insert(reservoir_.end(), mainData.begin(), mainData.end());
        if (reservoir_.size() > 2048) {
            reservoir_.erase(reservoir_.begin(),
                             reservoir_.end() - static_cast<std::ptrdiff_t>(kMaxReservoir));
        }
    }

    void MakeSilentFrame(const Layer3Header& next, int reservoirBytes) {
        Layer3Header header{(next.bits & ~0xf200u) | (14u << 12) | 0x10000u};
        const auto size = static_cast<std::size_t>(header.FrameBytes());
        silentFrame_.assign(size, 0);
        silentFrame_[0] = static_cast<unsigned char>(header.bits >> 24);
        silentFrame_[1] = static_cast<unsigned char>(header.bits >> 16);
        silentFrame_[2] = static_cast<unsigned char>(header.bits >> 8);
        silentFrame_[3] = static_cast<unsigned char>(header.bits);
        const auto count = std::min(static_cast<std::size_t>(reservoirBytes), reservoir_.size());
        std::copy(reservoir_.end() - static_cast<std::ptrdiff_t>(count), reservoir_.end(),
                  silentFrame_.end() - static_cast<std::ptrdiff_t>(count));
    }

    std::int64_t HandleStart(std::int64_t piece) const {
        return handleStarts_[static_cast<std::size_t>(piece - 1)];
    }

    Piece* FirstReady() {
        for (std::int64_t i = nextOut_; i < nextIn_; ++i) {
            Piece& piece = pieces_[static_cast<std::size_t>(i) % pieces_.size()];
            if (piece.state == Piece::State::Ready) {
                return &piece;
            }
        }
        return nullptr;
    }

    void Help() {
        for (;;) {
            std::unique_lock lock(mutex_);
            Piece* piece = nullptr;
            changed_.wait(lock, [&] {
                piece = FirstReady();
                return stopping_ || piece != nullptr;
            });
            if (stopping_) {
                return;
            }
            piece->state = Piece::State::Decoding;
            lock.unlock();
            Decode(*piece);
        }
    }

    // Runs on helper threads too: nothing thrown may leave it. A piece that fails, for
    // whatever reason, hands the file to the one decoder.
    void Decode(Piece& piece) noexcept {
        bool decoded = false;
        try {
            decoded = DecodeInput(piece);
            if (decoded) {
                Trim(piece);
            }
        } catch (const std::exception&) {
            decoded = false;
        }
        {
            const std::lock_guard lock(mutex_);
            piece.state = decoded ? Piece::State::Done : Piece::State::Failed;
        }
        changed_.notify_all();
    }

    bool DecodeInput(Piece& piece) const {
        const std::size_t expected =
            static_cast<std::size_t>(piece.droppedFrames + piece.frames) * frameBytes_;
        piece.output.resize(expected + frameBytes_);
        MemoryStream stream{piece.input.data(), piece.input.size(), 0};
        Mpg123Handle handle(OpenPieceHandle(&stream));
        if (!handle) {
            return false;
        }
        std::size_t filled = 0;
        for (;;) {
            std::size_t done = 0;
            const int result = mpg123_read(
                handle.get(), reinterpret_cast<unsigned char*>(piece.output.data()) + filled,
                piece.output.size() - filled, &done);
            filled += done;
            if (result == MPG123_DONE) {
                break;
            }
            if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) ||
                filled == piece.output.size()) {
                return false;
            }
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(handle.get(), &rate, &channels, &encoding);
        return filled == expected && rate == format_.rate && channels == format_.channels;
    }

    mpg123_handle* OpenPieceHandle(MemoryStream* stream) const {
        Mpg123Handle handle(mpg123_new(nullptr, nullptr));
        if (!handle || !PinSigned16Output(handle.get()) ||
            mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME,
                         0.0) != MPG123_OK ||
            mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0) != MPG123_OK ||
            mpg123_replace_reader_handle(handle.get(), ReadMemory, SeekMemory, nullptr) !=
                MPG123_OK ||
            mpg123_open_handle(handle.get(), stream) != MPG123_OK) {
            return nullptr;
        }
        return handle.release();
    }

    // Drops the priming frames' samples and keeps of each frame what gapless decoding keeps.
    void Trim(Piece& piece) const {
        const auto sampleBytes = static_cast<std::size_t>(format_.BytesPerFrame());
        std::size_t kept = 0;
        for (std::int64_t i = 0; i < piece.frames; ++i) {
            const GaplessTrim::Window window = layout_.trim.KeptSamples(piece.firstFrame + i);
            const std::size_t from =
                static_cast<std::size_t>(piece.droppedFrames + i) * frameBytes_ +
                static_cast<std::size_t>(window.from) * sampleBytes;
            const std::size_t count =
                static_cast<std::size_t>(window.to - window.from) * sampleBytes;
            if (from != kept && count > 0) {
                std::memmove(piece.output.data() + kept, piece.output.data() + from, count);
            }
            kept += count;
        }
        piece.outputSize = kept;
    }

    std::int64_t ReadSequentially(char* buffer, std::size_t size) {
        // Passes over what the pieces already gave, through the caller's own buffer.
        while (skipped_ < given_) {
            const auto want = static_cast<std::size_t>(
                std::min(given_ - skipped_, static_cast<std::int64_t>(size)));
            const std::int64_t count = sequential_->Read(buffer, want);
            if (count <= 0) {
                return count == 0 ? kReadError : count;
            }
            skipped_ += count;
        }
        return sequential_->Read(buffer, size);
    }

    static constexpr std::size_t kMaxReservoir = 511;

    MpegStreamLayout layout_;
    MpegFrameReader reader_;
    std::unique_ptr<Decoder> sequential_;
    std::optional<CoreLease> consumerLease_;
    int priming_ = 1;
    std::size_t frameBytes_ = 0;
    std::vector<std::int64_t> handleStarts_;  // of every piece after the first
    std::int64_t pieceCount_ = 0;

    // The consumer's side: reading pieces in and giving their samples out.
    std::int64_t framesRead_ = 0;
    std::vector<unsigned char> reservoir_;
    std::vector<unsigned char> silentFrame_;
    std::vector<unsigned char> primingBytes_;
    std::int64_t nextIn_ = 0;
    std::int64_t nextOut_ = 0;
    std::size_t headOffset_ = 0;
    std::int64_t given_ = 0;
    std::int64_t skipped_ = 0;
    bool fallenBack_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Piece> pieces_;
    std::vector<std::jthread> helpers_;
};

bool ValidatedLibrary() {
#if MPG123_API_VERSION != 47
    return false;
#else
    if (!InitialiseMpg123Once()) {
        return false;
    }
    // Decoders that dither add noise that depends on where decoding started.
    const Mpg123Handle handle(mpg123_new(nullptr, nullptr));
    const char* decoder = handle ? mpg123_current_decoder(handle.get()) : nullptr;
    return decoder != nullptr && std::strstr(decoder, "dither") == nullptr &&
           LinkedLibraryIsValidated();
#endif
}

}  // namespace

bool ParallelMpegDecodingApplies() {
    static const bool applies = ValidatedLibrary();
    return applies;
}

std::unique_ptr<Decoder> DecodeOnAllCores(const std::string& utf8Path,
                                          std::unique_ptr<Decoder> sequential,
                                          const PieceCuts& cuts) {
    if (!ParallelMpegDecodingApplies()) {
        return sequential;
    }
    const auto layout = ReadMpegStreamLayout(utf8Path);
    // A file of one or two pieces gains nothing.
    if (!layout || (cuts.handleStarts.empty() && layout->audioFrames < 2 * cuts.every) ||
        layout->firstHeader.SampleRate() != sequential->format().rate ||
        layout->firstHeader.Channels() != sequential->format().channels) {
        return sequential;
    }
    return std::make_unique<ParallelMpegDecoder>(utf8Path, *layout, std::move(sequential), cuts);
}

}  // namespace stadivox::audio
