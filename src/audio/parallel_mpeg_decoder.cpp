// One MPEG layer III file decoded on several cores, every byte as one libmpg123 decoder gives
// it. The plan (mpeg_piece_plan.h) cuts the stream at frame boundaries into pieces, the reader
// (mpeg_piece_reader.h) reads each piece's frames as its own handle must see them, and each is
// decoded apart (mpeg_piece_decoding.h). Here the pieces are handed out in order: a few slots
// of input and output, reused, so memory stays flat; the reading thread decodes too when no
// piece is done, and helpers take the cores that are free.
#include "audio/parallel_mpeg_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/mpeg_piece_decoding.h"
#include "audio/mpeg_piece_reader.h"
#include "audio/mpeg_stream.h"
#include "audio/mpg123_library.h"
#include "audio/mpg123_support.h"
#include "core/decoding_cores.h"

namespace stadivox::audio {
namespace {

struct PieceSlot {
    enum class State { Free, Ready, Decoding, Done, Failed };
    State state = State::Free;
    MpegPiece piece;
};

class ParallelMpegDecoder final : public Decoder {
public:
    ParallelMpegDecoder(const std::string& utf8Path, const MpegStreamLayout& layout,
                        std::unique_ptr<Decoder> sequential, const PieceCuts& cuts)
        : layout_(layout),
          plan_(layout, cuts),
          reader_(utf8Path, layout),
          sequential_(std::move(sequential)),
          consumerLease_(CoreLease::TryTakeForThisThread()),
          slots_(std::max<std::size_t>(2 * DecodingCoreCount(), 3)) {
        format_ = sequential_->format();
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
        while (filled < size && !fallenBack_ && nextOut_ < plan_.PieceCount()) {
            QueuePieces();
            PieceSlot& head = slots_[static_cast<std::size_t>(nextOut_) % slots_.size()];
            std::unique_lock lock(mutex_);
            if (head.state == PieceSlot::State::Failed) {
                // Something the pieces did not reproduce: the one decoder takes over from the
                // start and passes over what was already given.
                fallenBack_ = true;
                break;
            }
            if (head.state != PieceSlot::State::Done) {
                if (PieceSlot* ready = FirstReady()) {
                    ready->state = PieceSlot::State::Decoding;
                    lock.unlock();
                    Decode(*ready);
                } else {
                    changed_.wait(lock, [&] {
                        return head.state == PieceSlot::State::Done ||
                               head.state == PieceSlot::State::Failed;
                    });
                }
                continue;
            }
            lock.unlock();
            const MpegPiece& piece = head.piece;
            const std::size_t count = std::min(size - filled, piece.outputSize - headOffset_);
            std::memcpy(buffer + filled, piece.output.data() + headOffset_, count);
            filled += count;
            headOffset_ += count;
            if (headOffset_ == piece.outputSize) {
                headOffset_ = 0;
                const std::lock_guard freeing(mutex_);
                head.state = PieceSlot::State::Free;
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
            if (nextIn_ == plan_.PieceCount() || nextIn_ - nextOut_ >= std::ssize(slots_)) {
                break;
            }
            PieceSlot& slot = slots_[static_cast<std::size_t>(nextIn_) % slots_.size()];
            {
                const std::lock_guard lock(mutex_);
                if (slot.state != PieceSlot::State::Free) {
                    break;
                }
            }
            const bool read = reader_.Read(plan_, nextIn_, slot.piece);
            {
                const std::lock_guard lock(mutex_);
                slot.state = read ? PieceSlot::State::Ready : PieceSlot::State::Failed;
                ++nextIn_;
            }
            changed_.notify_all();
        }
        while (helpers_.size() + 1 < slots_.size() / 2) {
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

    PieceSlot* FirstReady() {
        for (std::int64_t i = nextOut_; i < nextIn_; ++i) {
            PieceSlot& slot = slots_[static_cast<std::size_t>(i) % slots_.size()];
            if (slot.state == PieceSlot::State::Ready) {
                return &slot;
            }
        }
        return nullptr;
    }

    void Help() {
        for (;;) {
            std::unique_lock lock(mutex_);
            PieceSlot* slot = nullptr;
            changed_.wait(lock, [&] {
                slot = FirstReady();
                return stopping_ || slot != nullptr;
            });
            if (stopping_) {
                return;
            }
            slot->state = PieceSlot::State::Decoding;
            lock.unlock();
            Decode(*slot);
        }
    }

    // Runs on helper threads too. A piece that fails, for whatever reason, hands the file to
    // the one decoder.
    void Decode(PieceSlot& slot) noexcept {
        const bool decoded = DecodeMpegPiece(slot.piece, format_, layout_.trim,
                                             layout_.firstHeader.SamplesPerFrame());
        {
            const std::lock_guard lock(mutex_);
            slot.state = decoded ? PieceSlot::State::Done : PieceSlot::State::Failed;
        }
        changed_.notify_all();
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

    MpegStreamLayout layout_;
    MpegPiecePlan plan_;
    MpegPieceReader reader_;
    std::unique_ptr<Decoder> sequential_;
    std::optional<CoreLease> consumerLease_;

    // The consumer's side: reading pieces in and giving their samples out.
    std::int64_t nextIn_ = 0;
    std::int64_t nextOut_ = 0;
    std::size_t headOffset_ = 0;
    std::int64_t given_ = 0;
    std::int64_t skipped_ = 0;
    bool fallenBack_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<PieceSlot> slots_;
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
