#pragma once

#include <map>
#include <string>

#include "core/game_folder.h"
#include "temp_folder.h"

namespace stadivox::test {

// A game folder as the installer meets it: a match-sounds list closed by "#" and the sounds
// folder that a double click has prepared.
inline constexpr char kRealisticList[] =
    "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n"
    "SOUND_PLAYER_CHANT, \"FM_pl_123\", 0, 1, 2, 0\r\n"
    "SOUND_TEAM_CHANT, \"FM_tm_45\", 0, 1, 2, 0\r\n"
    "#\r\n";

struct GameFixture {
    TempFolder root;

    explicit GameFixture(const std::string& list = kRealisticList) {
        root.Write("game/data/match events/match_sounds.cfg", list);
        fs::create_directories(root / "game/data/sounds");
    }

    GameFolder Game() const { return GameFolder(Utf8FromPath(root / "game")); }
    fs::path List() const { return root / "game/data/match events/match_sounds.cfg"; }
    fs::path Sounds() const { return root / "game/data/sounds"; }
    std::string ListBytes() const { return ReadBytes(List()); }
};

// The list and every file of the sounds folder, by name: what an undo gives back and a refused
// change leaves as it was.
inline std::map<std::string, std::string> GameState(const GameFixture& game) {
    std::map<std::string, std::string> state{{"(list)", game.ListBytes()}};
    for (const auto& entry : fs::directory_iterator(game.Sounds())) {
        state[Utf8FromPath(entry.path().filename())] = ReadBytes(entry.path());
    }
    return state;
}

}  // namespace stadivox::test
