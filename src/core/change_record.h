#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/change_failure.h"
#include "core/change_history.h"
#include "core/change_record_text.h"
#include "core/game_lock.h"

namespace stadivox {

// The record of one change while it is made, under the game's lock:
//
//   Begin, then Keep... every chant file the change will write or remove and the list;
//   Open: from here the game may change, and a program killed part-way leaves a record whose
//         undo gives back the state before;
//   make the change; then Finish, or RollBack when it failed.
class ChangeRecorder {
public:
    static std::expected<ChangeRecorder, std::string> Begin(const GameLock& lock,
                                                            const GameFolder& game, ChangeKind kind,
                                                            std::string what);

    // The file as it is now (its bytes, or that there is none) before the change touches it.
    std::expected<void, std::string> KeepFile(const fs::path& chantFile);
    // The list's bytes as they are now, before the change replaces the list.
    std::expected<void, std::string> KeepList();
    // The list's size as it is now, before the change appends to it.
    void KeepListSize(std::uint64_t size);

    // The list the change is about to leave, before Open: an undo of the change stopped
    // part-way accepts that list or the one before the change, and refuses any other.
    void ExpectList(std::string_view listAfter);

    std::expected<void, std::string> Open();
    // `listAfter`: the list the change left, which an undo expects to find. Returns the
    // descriptions of the oldest changes dropped to keep the history within its bounds. When
    // the record cannot be marked finished the change is rolled back, and the error says so
    // (Failed), or, when that fails too, that undo finishes it (TakeBackFailed): the caller
    // reports a failure.
    std::expected<std::vector<std::string>, ChangeFailure> Finish(std::string_view listAfter);
    // Puts back what was kept and forgets the change; the error names what could not be undone.
    std::expected<void, std::string> RollBack();

private:
    ChangeRecorder(const GameLock& lock, GameFolder game, fs::path folder, StoredChange change);

    const GameLock* lock_;
    GameFolder game_;
    fs::path folder_;
    StoredChange change_;
    bool open_ = false;
};

// A stable 64-bit hash of the list's bytes (FNV-1a), which an undo compares.
std::uint64_t ListHash(std::string_view bytes);

}  // namespace stadivox
