#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/message.h"
#include "app/window_levelling.h"
#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "core/game_folder.h"

namespace stadivox {

// What the Installed chants window's buttons do, the same in every shell: each changes the game
// (through its lock and history) and gives back the message to show, if any; the window reads
// the game again afterwards. A change first stops the preview and the loudness survey: the file
// may be the one playing or being measured, and on Windows a file open for reading cannot be
// replaced.
void PlayChant(const GameFolder& game, const CatalogueChant& chant, audio::PreviewPlayer& player);
std::optional<Message> RemoveChantFiles(const GameFolder& game, const std::vector<ChantRef>& chants,
                                        audio::PreviewPlayer& player,
                                        std::unique_ptr<LoudnessSurvey>& survey);
std::optional<Message> RepairGame(const GameFolder& game, bool dropMissing,
                                  std::unique_ptr<LoudnessSurvey>& survey,
                                  const LanguageTexts& texts);
std::optional<Message> UndoLatest(const GameFolder& game, audio::PreviewPlayer& player,
                                  std::unique_ptr<LoudnessSurvey>& survey);

// How many changes of the game's history Clear history can drop: the finished ones it reads.
std::size_t DroppableChanges(const GameFolder& game);
// Drops them; the box that says how many went, or why none did.
Message ClearGameHistory(const GameFolder& game, const LanguageTexts& texts);

// While the game's latest change was stopped part-way, nothing may change on top of it: the
// question that offers to undo it first ("Finish or undo the interrupted <change> first: ...
// Undo it now?"); empty when the latest change is finished, or the history cannot be read (the
// change itself then says why it cannot be made).
std::optional<std::string> InterruptedChangeQuestion(const GameFolder& game,
                                                     const LanguageTexts& texts);

// The Undo button: "Undo <what>" and enabled while the game's history holds a change.
struct UndoButton {
    std::string caption;
    bool enabled = false;
};
UndoButton UndoButtonFor(const GameFolder& game, const LanguageTexts& texts);

// A failure the system described, in a box under the program's title.
Message ErrorMessage(const std::string& text);

}  // namespace stadivox
