#pragma once

#include <string>

#include "fake_views.h"
#include "core/game_folder.h"
#include "temp_folder.h"

namespace stadivox::test {

// A game folder as the installer meets it: a match-sounds list closed by "#" and the sounds
// folder that a double click has prepared, with the windows' side of the installation.
inline constexpr char kRealisticList[] =
    "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n"
    "SOUND_PLAYER_CHANT, \"FM_pl_123\", 0, 1, 2, 0\r\n"
    "SOUND_TEAM_CHANT, \"FM_tm_45\", 0, 1, 2, 0\r\n"
    "#\r\n";

struct GameFolder {
    TempFolder root;
    MessageRecorder messages;
    FakeMainWindow mainWindow;
    FakeIdDialog dialog;
    LanguageTexts texts;

    explicit GameFolder(const std::string& list = kRealisticList) {
        root.Write("game/data/match events/match_sounds.cfg", list);
        fs::create_directories(root / "game/data/sounds");
        mainWindow.gameFolderText = Utf8FromPath(root / "game");
        mainWindow.gamePath =
            WithTrailingSeparator(mainWindow.gameFolderText) + std::string(kSoundsFolder);
    }

    InstallContext Context() { return {mainWindow, dialog, messages, texts}; }
    fs::path List() const { return root / "game/data/match events/match_sounds.cfg"; }
    fs::path Sounds() const { return root / "game/data/sounds"; }
    std::string ListBytes() const { return ReadBytes(List()); }
};

}  // namespace stadivox::test
