#include "core/game_change.h"

#include <optional>
#include <utility>

#include "core/change_record.h"
#include "core/match_sounds_list.h"

namespace stadivox {

// On the heap, so that the recorder's hold on the lock survives a move of the change.
struct GameChange::State {
    GameFolder game;
    GameLock lock;
    std::string list;
    std::optional<ChangeRecorder> recorder{};
    std::string putsBack{};
};

GameChange::GameChange(std::unique_ptr<State> state) : state_(std::move(state)) {}
GameChange::GameChange(GameChange&&) noexcept = default;
GameChange& GameChange::operator=(GameChange&&) noexcept = default;

GameChange::~GameChange() {
    if (state_ && state_->recorder) {
        // Reached only when a caller left without Commit or Fail (an exception): what cannot be
        // put back now stays in the open record, and undo finishes it.
        static_cast<void>(state_->recorder->RollBack());
    }
}

std::expected<GameChange, ChangeFailure> GameChange::Begin(const GameFolder& game, ListUse use) {
    auto lock = LockGame(game);
    if (!lock) {
        // The lock file lives beside the list: a list gone meanwhile is what to tell.
        const ChangeProblem problem = !game.HasMatchSoundsList() ? ChangeProblem::NoList
                                      : lock.error().problem == LockProblem::Busy
                                          ? ChangeProblem::GameBusy
                                          : ChangeProblem::ListRefused;
        return std::unexpected(ChangeFailure{problem, std::move(lock.error().message)});
    }
    auto list = use == ListUse::Change ? ReadListToChange(*lock, game) : ReadMatchSoundsList(game);
    if (!list) {
        return std::unexpected(ChangeFailure{
            game.HasMatchSoundsList() ? ChangeProblem::ListRefused : ChangeProblem::NoList,
            std::move(list.error())});
    }
    return GameChange(std::make_unique<State>(State{game, std::move(*lock), std::move(*list)}));
}

const GameFolder& GameChange::game() const {
    return state_->game;
}

const GameLock& GameChange::lock() const {
    return state_->lock;
}

const std::string& GameChange::list() const {
    return state_->list;
}

std::expected<void, ChangeFailure> GameChange::Start(const ChangeScope& scope) {
    auto recorder = ChangeRecorder::Begin(state_->lock, state_->game, scope.kind, scope.what);
    if (!recorder) {
        return std::unexpected(
            ChangeFailure{ChangeProblem::HistoryRefused, std::move(recorder.error())});
    }
    state_->recorder.emplace(std::move(*recorder));
    state_->putsBack = scope.putsBack;
    const auto notKept = [&](const std::string& why) {
        const ChangeFailure failure = Fail(why, scope.notKeptEnding);
        return std::unexpected(failure.problem == ChangeProblem::Failed
                                   ? ChangeFailure{ChangeProblem::NotKept, failure.message}
                                   : failure);
    };
    for (const fs::path& file : scope.files) {
        if (auto kept = state_->recorder->KeepFile(file); !kept) {
            return notKept(kept.error());
        }
    }
    if (scope.list == ListChange::Replace) {
        if (auto kept = state_->recorder->KeepList(); !kept) {
            return notKept(kept.error());
        }
    } else if (scope.list == ListChange::Append) {
        // An append is undone by cutting the list back to this size.
        state_->recorder->KeepListSize(state_->list.size());
    }
    if (scope.list != ListChange::None) {
        state_->recorder->ExpectList(scope.listAfter);
    }
    if (auto opened = state_->recorder->Open(); !opened) {
        return notKept(opened.error());
    }
    return {};
}

ChangeFailure GameChange::Fail(const std::string& why, std::string_view whenTakenBack) {
    auto rolledBack =
        state_->recorder ? state_->recorder->RollBack() : std::expected<void, std::string>();
    state_->recorder.reset();
    if (!rolledBack) {
        return ChangeFailure{ChangeProblem::TakeBackFailed,
                             why + "; putting " + state_->putsBack +
                                 " back failed too (undo finishes it): " + rolledBack.error()};
    }
    return ChangeFailure{ChangeProblem::Failed, why + std::string(whenTakenBack)};
}

std::expected<std::vector<std::string>, ChangeFailure> GameChange::Commit(
    std::string_view listAfter) {
    auto finished = state_->recorder->Finish(listAfter);
    // Finish takes a change it cannot record back itself: nothing is left to roll back.
    state_->recorder.reset();
    return finished;
}

}  // namespace stadivox
