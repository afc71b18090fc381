/*
 * Runs one command line of stadivox-cli, from its arguments to its exit status. Run binds the
 * options to one Options object, lets CLI11 fill it, settles the game folder through ResolveGame
 * and hands over to the function of the parsed command; games and self-test need no chosen folder
 * and go first. The command functions build the folder again with ChosenGame, leave the work to
 * the core and audio code, write results to one stream and refusals to the other, and return a
 * status. kUsage stands for a command line that has to be written differently, kFailure for work
 * that failed or findings that remain.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

#include "app/game_choice.h"
#include "audio/decode_to_wav.h"
#include "audio/decoding_self_test.h"
#include "audio/install_batch.h"
#include "audio/shape_to_wav.h"
#include "cli/history_commands.h"
#include "cli/level_commands.h"
#include "cli/terminal_progress.h"
#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/chant_source.h"
#include "core/game_folder_lookup.h"
#include "core/game_locations.h"
#include "core/game_lock.h"
#include "core/install_many.h"
#include "core/program_location.h"
#include "core/text_encoding.h"

namespace stadivox::cli {
namespace {

using Json = nlohmann::ordered_json;

// One object serves all the commands: CLI11 writes into the fields of the options given, and the
// rest keep the defaults set here. Several commands share a field, such as json or id, which works
// because a run has exactly one command.
struct Options {
    std::string game;
    bool json = false;
    bool player = false;
    bool team = false;
    std::string id;
    std::string source;
    bool dropMissing = false;
    ShapeArguments shape;
    bool all = false;
    bool measureLoudness = false;
    // Whether the user named the game folder (--game), or it was found for them.
    bool gameNamed = false;
    // Zero is also a number the user can ask for, so this field alone does not tell whether --keep
    // was given; Run asks the option's count for that.
    std::size_t keep = 0;
};

// The game folder the user named, or the one ResolveGame chose.
GameFolder ChosenGame(const Options& options) {
    // Built afresh from the text at each call, so ResolveGame must have filled options.game before
    // any command asks.
    return GameFolder(options.game);
}

// Without --game: the settings' game folder, then the game's registry keys (on Linux the Wine
// prefix's), then the one game found where players keep it. Several found: the user names one,
// and the exit status is the one for wrong usage.
std::optional<int> ResolveGame(Options& options, std::ostream& err) {
    // Nothing returned means that the run goes on; a status ends it. A folder named by the user is
    // taken as it stands here and looked at later, by IsAGame or by the command itself.
    if (!options.game.empty()) {
        options.gameNamed = true;
        return std::nullopt;
    }
    auto chosen = ChooseGame(SettingsFolder(), MachineGameRegistry(), FindInstalledGames);
    // The error is the list of games found, so an empty one means that there was none and a longer
    // one that the choice is open.
    if (!chosen && chosen.error().empty()) {
        // The folder the windows fall back to is no game: no command may read or change it.
        err << "No game found: no game folder is saved, the game's registry keys name none and "
               "none is where players keep it (see stadivox-cli games); nothing was changed. "
               "Name the game's folder with --game.\n";
        return kFailure;
    }
    if (!chosen && chosen.error().size() > 1) {
        err << "Several games found; name one with --game:\n";
        // Each candidate is printed as the option to type, quoted because game folders often have
        // spaces in their path.
        for (const FoundGame& found : chosen.error()) {
            err << "  --game \"" << found.folder << "\"  (" << SourceName(found.source) << ", "
                << EditionName(found.edition) << ")\n";
        }
        return kUsage;
    }
    options.game = std::move(*chosen);
    return std::nullopt;
}

// Player is looked at first, but the order never decides: the option group made in Run lets at
// most one of the two flags through. Empty means that neither was given, which only install-many
// and level allow.
std::optional<ChantKind> ChosenKind(const Options& options) {
    if (options.player) {
        return ChantKind::Player;
    }
    if (options.team) {
        return ChantKind::Team;
    }
    return std::nullopt;
}

std::string Describe(const ChantRef& chant) {
    return std::string(KindName(chant.kind)) + " " + chant.id;
}

// Fixed notation keeps one decimal for every length, so 12.34 becomes "12.3 s" and 60 becomes
// "60.0 s".
std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds << " s";
    return text.str();
}

// The columns a UTF-8 text takes on a terminal, one for each character.
std::size_t ShownWidth(std::string_view utf8) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: the two bytes C3 A9 of
    // one accented letter add one column, not two.
    return static_cast<std::size_t>(std::ranges::count_if(
        utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Names as the windows show them: a name that is no UTF-8 is read as Windows-1251.
Json ShownNames(const std::vector<std::string>& names) {
    // Started as an array on purpose: a default Json value is null, and an empty list would then
    // print as null instead of [].
    Json shown = Json::array();
    for (const std::string& name : names) {
        shown.push_back(DisplayName(name));
    }
    return shown;
}

// Indents by two spaces and leaves letters outside ASCII as UTF-8. The library's default error
// handler would throw on malformed UTF-8 and end the listing halfway.
std::string Dump(const Json& json) {
    // Names that are not UTF-8 (old archives) still print, with replacement characters.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// One chant as both list and check print it in JSON. Keys keep the order written here, because
// Json is the ordered kind.
Json ToJson(const CatalogueChant& entry) {
    Json files = Json::array();
    for (const ChantFile& file : entry.files) {
        // A file counts as not playable until its WAV details say otherwise. Without those details
        // the item keeps name, size and playable, and has no seconds, rate, channels or bits at
        // all, so a reader must expect the keys to be absent.
        Json item = {{"name", DisplayName(file.name)}, {"size", file.size}, {"playable", false}};
        if (file.wav) {
            item["seconds"] = file.wav->Seconds();
            item["rate"] = file.wav->sampleRate;
            item["channels"] = file.wav->channels;
            item["bits"] = file.wav->bitsPerSample;
            item["playable"] = file.wav->GameCanPlay();
        }
        files.push_back(std::move(item));
    }
    Json findings = Json::array();
    for (const Finding finding : entry.findings) {
        findings.push_back(FindingName(finding));
    }
    return {{"kind", KindName(entry.chant.kind)},
            {"id", entry.chant.id},
            {"line", ChantLine(entry.chant.kind, entry.chant.id)},
            {"lines", entry.lines},
            {"files", std::move(files)},
            {"findings", std::move(findings)}};
}

// Serves two commands: list shows every chant, while check sets findingsOnly, which leaves out
// chants without findings and turns any finding into a failing status.
int List(const Options& options, std::ostream& out, std::ostream& err, bool findingsOnly) {
    const GameFolder game = ChosenGame(options);
    const auto catalogue = ReadCatalogue(game);
    if (!catalogue) {
        err << catalogue.error() << "\n";
        return kFailure;
    }
    if (options.json) {
        // One chant at a time: a game of tens of thousands of chants never stands in memory as
        // one JSON tree. The output is what dumping the whole document at once gives.
        const auto indented = [](const Json& json) {
            std::string text = Dump(json);
            std::string shifted;
            shifted.reserve(text.size() + text.size() / 8);
            for (const char c : text) {
                shifted += c;
                // Moves the nested value four spaces in, to its place inside the array. Only line
                // breaks of the layout are met here, because JSON writes a line break inside a
                // string as an escape.
                if (c == '\n') {
                    shifted += "    ";
                }
            }
            return shifted;
        };
        // The outer object is written by hand, so its commas, quotes and indents must be kept in
        // step with what Dump would give. Whether the game is clean is told for the whole
        // catalogue, even when check leaves chants out below.
        out << "{\n  \"game\": " << Dump(game.text())
            << ",\n  \"clean\": " << (catalogue->Clean() ? "true" : "false")
            << ",\n  \"chants\": [";
        // The separator depends on what has been printed, not on the position in the catalogue:
        // check may skip the first chants, and a comma before the first printed one would break
        // the JSON.
        bool first = true;
        for (const CatalogueChant& entry : catalogue->chants) {
            if (!findingsOnly || !entry.findings.empty()) {
                Json json = ToJson(entry);
                // Measured only on request, one chant at a time as its entry is printed.
                if (options.measureLoudness) {
                    json["loudness"] = LoudnessJson(game, entry);
                }
                out << (first ? "\n    " : ",\n    ") << indented(json);
                first = false;
            }
        }
        // With no chant printed the bracket closes on the same line, giving [], as the library
        // prints an empty array.
        out << (first ? "]" : "\n  ]")
            << ",\n  \"leftovers\": " << indented(ShownNames(catalogue->leftovers)) << "\n}\n";
    } else {
        // The names' column is as wide as the longest name, so the figures after it line up.
        std::size_t nameWidth = 0;
        // A first pass over the same names that are printed below. The width is their maximum, so
        // the subtraction that works out the padding cannot go under zero.
        for (const CatalogueChant& entry : catalogue->chants) {
            for (const ChantFile& file : entry.files) {
                nameWidth = std::max(nameWidth, ShownWidth(DisplayName(file.name)));
            }
        }
        for (const CatalogueChant& entry : catalogue->chants) {
            // For check each finding gets a line of its own, and the table row below is skipped.
            if (findingsOnly) {
                for (const Finding finding : entry.findings) {
                    out << Describe(entry.chant) << ": " << FindingName(finding) << "\n";
                }
                continue;
            }
            // std::left stays in force on the stream, but setw holds for one output only and has
            // to be given for each column.
            out << std::left << std::setw(7) << KindName(entry.chant.kind) << std::setw(11)
                << entry.chant.id;
            // A chant can stand in the list without any file; the row still appears, so that its
            // findings have a place.
            if (entry.files.empty()) {
                out << "(no file)";
            }
            for (const ChantFile& file : entry.files) {
                const std::string name = DisplayName(file.name);
                out << name;
                if (file.wav) {
                    // Padded by hand, since setw counts bytes and would leave names with letters
                    // outside ASCII too short. A name of 9 columns in a column of 14 gets 5
                    // spaces.
                    out << std::string(nameWidth - ShownWidth(name), ' ');
                    out << "  " << Seconds(file.wav->Seconds()) << "  " << file.wav->sampleRate
                        << " Hz  " << file.wav->channels << " ch";
                }
            }
            for (const Finding finding : entry.findings) {
                out << "  [" << FindingName(finding) << "]";
            }
            if (options.measureLoudness) {
                out << "  " << LoudnessText(game, entry);
            }
            out << "\n";
        }
        if (findingsOnly && catalogue->Clean()) {
            // Silence could as well be a check that never ran.
            out << "clean: " << catalogue->chants.size() << " chant(s), nothing found\n";
        }
        // Leftovers belong to no chant and follow the table. The list indents them by eight
        // spaces; check starts them at the margin like its other lines.
        for (const std::string& name : catalogue->leftovers) {
            out << (findingsOnly ? "" : "        ") << DisplayName(name)
                << ": leftover (a temporary file of an interrupted run; repair removes it)\n";
        }
    }
    // Findings fail only for check. A list that could be read succeeds whatever is wrong with the
    // chants, and this holds for JSON and text alike.
    return findingsOnly && !catalogue->Clean() ? kFailure : kSuccess;
}

// Decodes with a progress bar on a terminal.
ChantDecoder TerminalDecoder(TerminalProgress& progress) {
    // The returned decoder keeps a reference to the progress display, so the display has to
    // outlive it. Install declares the two in that order in one scope.
    return [&progress](const std::string& source, const std::string& target) {
        return audio::DecodeToWav(source, target, [&progress](int percent) {
            // The clamp comes before the cast: a percentage of -1 would otherwise turn into a huge
            // unsigned number. So -1 is shown as 0 and 104 as 100.
            progress.Show(static_cast<std::size_t>(std::clamp(percent, 0, 100)), 100);
        });
    };
}

// Whether the chosen folder holds the game's match-sounds list; when not, says so. A folder
// found for the user (the settings' game folder, say) is named so that they can name another.
bool IsAGame(const Options& options, std::ostream& err) {
    // Only reads the folder, so commands that change nothing in it can ask too. The message ends
    // with the hint about --game only when the user has not used that option.
    const GameFolder chosen = ChosenGame(options);
    if (chosen.HasMatchSoundsList()) {
        return true;
    }
    err << "No game found at " << chosen.text() << " (it has no " << kMatchSoundsList
        << "); nothing was changed.";
    if (!options.gameNamed) {
        err << " Name the game's folder with --game.";
    }
    err << "\n";
    return false;
}

// A game folder a command may change: it must hold the game's match-sounds list. Without one
// nothing is made in it (no sounds folder either): it is no game, or not the one meant.
std::optional<GameFolder> GameToChange(const Options& options, std::ostream& err) {
    const GameFolder chosen = ChosenGame(options);
    if (!IsAGame(options, err)) {
        return std::nullopt;
    }
    // Comes after the check above and not before it, because this step can create a folder. The
    // returned game is the one PrepareSoundsFolder gives back, and the commands go on with that
    // one.
    const auto game = PrepareSoundsFolder(chosen.text());
    if (!game) {
        err << "The sounds folder cannot be made in " << chosen.text() << "\n";
        return std::nullopt;
    }
    return *game;
}

// Callers return kUsage on false, and they ask before preparing the sounds folder or changing a
// chant, so a mistyped ID leaves the game as it was.
bool CheckId(const std::string& id, std::ostream& err) {
    if (id.empty() || !IsAcceptableIdText(id)) {
        err << "The ID must be a number of 1 to " << kMaxIdLength << " digits: " << id << "\n";
        return false;
    }
    return true;
}

int LevelCommand(const Options& options, std::ostream& out, std::ostream& err) {
    // The two forms exclude each other. One chant needs both a kind and an ID; --all accepts
    // neither, so "--all --team" is refused just like "--team" without an ID.
    const auto kind = ChosenKind(options);
    const bool oneChant = kind.has_value() && !options.id.empty();
    const bool nothingNamed = !kind.has_value() && options.id.empty();
    if (options.all ? !nothingNamed : !oneChant) {
        err << "Name one chant with --player or --team and its ID, or all with --all.\n";
        return kUsage;
    }
    // With --all there is no ID to look at, and the empty one would be refused.
    if (!options.all && !CheckId(options.id, err)) {
        return kUsage;
    }
    const auto game = GameToChange(options, err);
    if (!game) {
        return kFailure;
    }
    // The kind is read only in the branch for one chant, where the test above has proved it
    // present. An empty chant stands for all of them.
    return Level(*game, options.all ? std::nullopt : std::optional(ChantRef{*kind, options.id}),
                 options.shape.loudness, out, err);
}

// Takes one of three ways: the plain installer with a decoder that shows progress, a decoder that
// shapes while it writes, or a shaped temporary WAV file handed over as the source. Refusals of
// the ID and of the shape come first, before the sounds folder is prepared.
int Install(const Options& options, std::ostream& out, std::ostream& err) {
    if (!CheckId(options.id, err)) {
        return kUsage;
    }
    if (const auto malformed = MalformedShape(options.shape)) {
        err << *malformed << "\n";
        return kUsage;
    }
    const auto game = GameToChange(options, err);
    if (!game) {
        return kFailure;
    }
    // Only regular files are read, whatever their names: a folder, a pipe or a device is said
    // to be one before its name is looked at.
    if (const auto why = WhyNotRegularFile(PathFromUtf8(options.source))) {
        err << *why << "\n";
        return kFailure;
    }
    // A chant cut, faded or levelled is decoded once into the game's new file, shaped on the
    // way; a WAV file the game plays, which the installer would copy, is shaped into a
    // temporary file first.
    std::optional<ChantShape> shape;
    // Declared at this level because its temporary folder goes with the object: the file has to be
    // there until InstallChant has finished with it.
    std::optional<audio::ShapedSource> shaped;
    if (options.shape.AsksForAnything()) {
        // Settled against the chosen game once, before anything is decoded; both shaping ways
        // below use the same result.
        auto resolved = ResolveShape(*game, options.shape, out);
        if (!resolved) {
            err << resolved.error() << "\n";
            return kFailure;
        }
        shape = *resolved;
        // A source that would be copied never reaches the decoder passed to the installer, so
        // shaping inside that decoder would be skipped without a word. Such a file is shaped
        // beforehand.
        if (RoadOf(PathFromUtf8(options.source)) == SourceRoad::Copy) {
            auto made = audio::ShapedSource::Make(options.source, *shape);
            if (!made) {
                err << made.error().text << "\n";
                return kFailure;
            }
            // Moved into place by construction, as ShapedSource has no assignment.
            shaped.emplace(std::move(*made));
        }
    }
    std::optional<audio::ShapeReport> report;
    std::string shapingFailure;
    InstallResult result;
    {
        // The inner scope destroys the progress display before the first result or error is
        // printed.
        TerminalProgress progress;
        ChantDecoder decode = TerminalDecoder(progress);
        if (shape && !shaped) {
            // Replaces the plain decoder. The report and the failure's text leave through the
            // captured variables, since the installer's decoder can only return success or an
            // error text. Both variables are declared outside the scope and outlive the call.
            decode = [&](const std::string& source,
                         const std::string& target) -> std::expected<void, std::string> {
                auto made = audio::ShapeToWav(source, *shape, target);
                if (!made) {
                    shapingFailure = made.error().text;
                    return std::unexpected(shapingFailure);
                }
                report = *made;
                return {};
            };
        }
        // The kind can be read without a test because Run makes one of --player and --team
        // compulsory for this command.
        result = InstallChant(InstallRequest{shaped ? shaped->path() : options.source, *game,
                                             options.id, *ChosenKind(options)},
                              decode);
    }
    // Asked before the installer's own result, so that the reason for refusing the shape is
    // printed alone, without the general sentence about decoding that DecodingFailed would put
    // before it.
    if (!shapingFailure.empty()) {
        err << shapingFailure << "\n";
        return kFailure;
    }
    // Brings the two shaping ways together: the temporary file carries its own report, while the
    // shaping decoder has already stored one.
    if (shaped) {
        report = shaped->report();
    }
    if (report) {
        out << "shaped: " << audio::DescribeShaping(*report) << "\n";
    }
    if (!result) {
        const std::string& detail = result.error().detail;
        // Each error has its own sentence, because the detail is a file, a reason or a full
        // sentence depending on the case. No default label is given, so compilers that warn about
        // unhandled enumerators can point here when one is added.
        switch (result.error().error) {
            case InstallError::NoId:
                err << "No ID given.\n";
                break;
            case InstallError::NoMatchSoundsList:
                err << "The game has no match-sounds list: " << game->MatchSoundsList() << "\n";
                break;
            case InstallError::CopyFailed:
                err << "The file could not be copied: " << detail << "\n";
                break;
            case InstallError::DecodingFailed:
                err << "The file could not be decoded or registered: " << detail << "\n";
                break;
            case InstallError::ListUpdateFailed:
                err << "Nothing was installed. " << detail << "\n";
                break;
            case InstallError::SourceRefused:
                err << "Nothing was installed, because " << detail << ".\n";
                break;
            case InstallError::GameBusy:
                err << detail << "\n";
                break;
        }
        return kFailure;
    }
    // A result without a file name is no error of the installer, but nothing was installed either,
    // so the command still fails.
    if (result->file.empty()) {
        err << "Nothing installed: the file's name must end in .mp3 or .wav (so written), or in "
               ".flac, .ogg, .oga, .opus, .webm, .m4a, .aac or .mp4.\n";
        return kFailure;
    }
    out << "installed " << Describe(ChantRef{*ChosenKind(options), options.id}) << ": "
        << result->file << (result->lineAdded ? "" : " (already listed)") << "\n";
    if (result->convertedWav) {
        out << "converted: the game cannot play this WAV file as it is; it was decoded into 16-bit "
               "PCM\n";
    }
    ReportDropped(result->historyDropped, out);
    return kSuccess;
}

// Installs a whole plan in one batch. Sources that were skipped do not stop the others; they are
// listed with their reasons and decide the exit status.
int InstallMany(const Options& options, std::ostream& out, std::ostream& err) {
    const auto game = GameToChange(options, err);
    if (!game) {
        return kFailure;
    }
    const fs::path source = PathFromUtf8(options.source);
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be looked at counts as no
    // folder and goes to the list reader. The chosen kind is passed on for a folder only, as the
    // lines of a list carry their own.
    const auto plan = fs::is_directory(source, error) ? PlanFromFolder(source, ChosenKind(options))
                                                      : PlanFromListFile(source);
    if (!plan) {
        err << plan.error() << "\n";
        return kFailure;
    }
    std::expected<BatchResult, std::string> result;
    {
        TerminalProgress progress;
        result = audio::InstallBatch(
            *game, *plan,
            [&progress](std::size_t done, std::size_t total) { progress.Show(done, total); });
    }
    if (!result) {
        err << result.error() << "\n";
        return kFailure;
    }
    if (!result->loudnessOfTheGame.empty()) {
        out << "loudness of the game: " << result->loudnessOfTheGame << "\n";
    }
    // Gives the text to append to a chant's line, or nothing for a chant that was not shaped. The
    // pairs are searched one after another, and the first match wins.
    const auto shapedHow = [&](const ChantRef& chant) {
        for (const auto& [shapedChant, how] : result->shaped) {
            if (shapedChant == chant) {
                return ": " + how;
            }
        }
        return std::string();
    };
    for (const BatchItem& item : result->installed) {
        out << "installed " << Describe(item.chant) << " from " << item.source
            << shapedHow(item.chant) << "\n";
    }
    for (const BatchItem& item : result->replaced) {
        out << "replaced " << Describe(item.chant) << " from " << item.source
            << shapedHow(item.chant) << "\n";
    }
    for (const std::string& converted : result->convertedWavs) {
        out << "converted " << converted
            << ": a WAV file the game cannot play, decoded into 16-bit PCM\n";
    }
    for (const SkippedSource& skipped : result->skipped) {
        out << "skipped " << skipped.source << ": " << skipped.reason << "\n";
    }
    // The totals come last, after every single line, so they are what stays in sight after a long
    // batch.
    out << result->installed.size() << " installed, " << result->replaced.size() << " replaced, "
        << result->skipped.size() << " skipped\n";
    ReportDropped(result->historyDropped, out);
    // One skipped source is enough for a failing status, even when all the others were installed;
    // a script then knows that the output is worth reading.
    return result->skipped.empty() ? kSuccess : kFailure;
}

int Remove(const Options& options, std::ostream& out, std::ostream& err) {
    if (!CheckId(options.id, err)) {
        return kUsage;
    }
    const ChantRef chant{*ChosenKind(options), options.id};
    // Works on the folder as it is, without preparing a sounds folder. Run has already made sure
    // that it holds the match-sounds list.
    const auto change = RemoveChant(ChosenGame(options), chant);
    if (!change) {
        err << change.error() << "\n";
        return kFailure;
    }
    out << "removed " << Describe(chant) << ": " << change->filesRemoved << " file(s), "
        << change->linesRemoved << " line(s)\n";
    ReportDropped(change->historyDropped, out);
    return kSuccess;
}

// What the user can do about a finding that repair leaves.
std::string_view WhatMendsIt(Finding finding) {
    switch (finding) {
        case Finding::LineWithoutFile:
            return "repair --drop-missing removes its lines";
        case Finding::LineTwice:
            return "remove the chant and install it again to keep one line";
        case Finding::NotPlayable:
            return "install it again from its source, which converts it";
        case Finding::NameCase:
            return "rename the file in small letters, as the game names it";
        case Finding::SizeMismatch:
            return "install it again from its source";
        // Shares the general answer after the switch, which also gives the function a return value
        // on every path.
        case Finding::FileWithoutLine:
            break;
    }
    return "install it again";
}

// Repairs first and then reads the catalogue again, so what is reported as left is the state after
// the change. The status fails if a chant was not registered or if the second reading shows a
// finding that neither kind of line repair deals with.
int Repair(const Options& options, std::ostream& out, std::ostream& err) {
    const auto change = RepairChants(ChosenGame(options), options.dropMissing);
    if (!change) {
        err << change.error() << "\n";
        return kFailure;
    }
    out << change->linesAdded << " line(s) added, " << change->linesRemoved << " line(s) removed\n";
    for (const CatalogueChant& entry : change->notRegistered) {
        out << "not registered: " << Describe(entry.chant) << ":";
        for (const Finding finding : entry.findings) {
            // That the line is missing is already said by "not registered"; the other findings are
            // the ones worth naming.
            if (finding != Finding::FileWithoutLine) {
                out << " " << FindingName(finding);
            }
        }
        out << "\n";
    }
    if (change->leftoversRemoved > 0) {
        out << change->leftoversRemoved << " leftover temporary file(s) removed\n";
    }
    ReportDropped(change->historyDropped, out);
    // What `check` still finds is named, so that a script running `check || repair` learns
    // why the game stays unclean; the chants named above as not registered are not repeated.
    bool left = !change->notRegistered.empty();
    if (const auto after = ReadCatalogue(ChosenGame(options))) {
        for (const CatalogueChant& entry : after->chants) {
            // Compared by kind and ID, since the entries come from two separate readings of the
            // game.
            const bool named = std::ranges::any_of(
                change->notRegistered,
                [&](const CatalogueChant& not_) { return not_.chant == entry.chant; });
            // Lines without a file are what --drop-missing is for: a plain repair leaves them.
            const bool mendable = std::ranges::all_of(entry.findings, [](Finding finding) {
                // A chant without findings passes this test too, because all_of is true for an
                // empty range. Clean chants are therefore skipped here as well, and one other
                // finding is enough to have a chant reported.
                return finding == Finding::LineWithoutFile || finding == Finding::FileWithoutLine;
            });
            if (named || mendable) {
                continue;
            }
            left = true;
            out << "left as found: " << Describe(entry.chant) << ":";
            for (const Finding finding : entry.findings) {
                out << " " << FindingName(finding);
            }
            // The advice follows the first finding only. There is always one, as chants without
            // findings were skipped above.
            out << " (" << WhatMendsIt(entry.findings.front()) << ")\n";
        }
    }
    // A finding left is a finding, as `check` reports it.
    return left ? kFailure : kSuccess;
}

// Searches the machine itself and needs no chosen game, so it also helps where ResolveGame finds
// none or several.
int Games(const Options& options, std::ostream& out, std::ostream& err) {
    const std::vector<FoundGame> games = FindInstalledGames();
    if (options.json) {
        Json list = Json::array();
        for (const FoundGame& found : games) {
            list.push_back({{"folder", found.folder},
                            {"source", SourceName(found.source)},
                            {"edition", EditionName(found.edition)}});
        }
        out << Dump({{"games", std::move(list)}}) << "\n";
    } else {
        for (const FoundGame& found : games) {
            out << std::left << std::setw(6) << EditionName(found.edition) << std::setw(13)
                << SourceName(found.source) << found.folder << "\n";
        }
    }
    // With --json the empty list has been printed by now, so a script gets a valid document
    // together with the failing status.
    if (games.empty()) {
        err << "No game found.\n";
        return kFailure;
    }
    return kSuccess;
}

// Goes through all the files even after a failure. Only a difference or an unreadable file fails
// the run; a file that is no MP3, or one decoded on one core only, leaves nothing to compare and
// counts as passed.
int SelfTest(const std::vector<std::string>& files, std::ostream& out) {
    bool allSame = true;
    for (const std::string& file : files) {
        using Outcome = audio::SelfTestResult::Outcome;
        const audio::SelfTestResult result = audio::CompareDecodings(file);
        out << file << ": ";
        switch (result.outcome) {
            case Outcome::SameBytes:
                out << "the same " << result.bytes << " bytes on all cores as on one\n";
                break;
            case Outcome::NotMpeg:
                out << "not an MPEG audio file: nothing to compare (only MP3s are decoded in "
                       "pieces)\n";
                break;
            case Outcome::OneDecoderOnly:
                out << "decoded on one core only (not a stream the pieces reproduce exactly)\n";
                break;
            case Outcome::Differs:
                // Here the number is the position of the difference, while for equal decodings it
                // is the size compared.
                out << "DIFFERS from one decoder at byte " << result.bytes << "\n";
                allSame = false;
                break;
            case Outcome::Unreadable:
                out << "cannot be decoded\n";
                allSame = false;
                break;
        }
    }
    return allSame ? kSuccess : kFailure;
}

}  // namespace

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // A command that finds the game busy says at once that it waits, and for whom.
    SetLockWaitNotice([&err](const std::optional<LockHolder>& holder) {
        err << "waiting for another program";
        if (holder) {
            err << " (" << (holder->program.empty() ? "pid" : holder->program + ", pid") << " "
                << holder->pid << ")";
        }
        // Flushed at once, since the program may now stand still for a while and the user should
        // see why.
        err << " to finish with this game..." << std::endl;
    });
    struct ForgetNotice {
        // The notice holds a reference to the caller's stream, which may be gone after Run. A
        // destructor clears it on every way out, including the many early returns and an
        // exception.
        ~ForgetNotice() { SetLockWaitNotice({}); }
    } forget;
    CLI::App app{"Installs, lists, removes and repairs the crowd chants of Football Manager 2009.",
                 "stadivox-cli"};
    // Exactly one command is accepted. The chain of parsed() tests at the end relies on it: when
    // no other command matches, it must be repair.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("stadivox-cli ") + STADIVOX_VERSION);
    Options options;
    app.add_option("--game", options.game, "the game folder (default: as the program finds it)");

    // A group of its own for each command, with at least one flag when the kind is required and at
    // most one in any case. Giving --player and --team together is thus refused while parsing, and
    // Install and Remove can read the kind without a test.
    const auto addKind = [&options](CLI::App* command, bool required) {
        auto* group = command->add_option_group("kind");
        group->add_flag("--player", options.player, "a player's chant");
        group->add_flag("--team", options.team, "a team's chant");
        group->require_option(required ? 1 : 0, 1);
    };
    CLI::App* list = app.add_subcommand("list", "list the chants the game holds");
    list->add_flag("--json", options.json, "one JSON document");
    list->add_flag("--loudness", options.measureLoudness,
                   "measure each chant's loudness and true peak (takes a while)");
    CLI::App* install = app.add_subcommand(
        "install", "install one chant from an audio file (MP3, WAV, FLAC, Ogg, Opus, WebM, M4A)");
    addKind(install, true);
    install->add_option("ID", options.id, "the game's ID of the player or team")->required();
    install->add_option("FILE", options.source, "the audio file")->required();
    AddShapeOptions(install, options.shape);
    CLI::App* installMany = app.add_subcommand(
        "install-many",
        "install a folder of pl_<ID>/tm_<ID> files or a list of kind<TAB>ID<TAB>path lines");
    addKind(installMany, false);
    installMany->add_option("SOURCE", options.source, "a folder or a list file")->required();
    CLI::App* remove = app.add_subcommand("remove", "remove a chant: its file and its list line");
    addKind(remove, true);
    remove->add_option("ID", options.id, "the game's ID of the player or team")->required();
    CLI::App* check = app.add_subcommand("check", "report what is wrong with the chants");
    check->add_flag("--json", options.json, "one JSON document");
    check->add_flag("--loudness", options.measureLoudness,
                    "measure each listed chant's loudness and true peak (takes a while)");
    CLI::App* repair = app.add_subcommand("repair", "register chant files that have no line");
    repair->add_flag("--drop-missing", options.dropMissing,
                     "also remove the lines whose file is missing");

    CLI::App* level = app.add_subcommand(
        "level", "bring installed chants to a loudness: one chant, or all with --all");
    addKind(level, false);
    level->add_option("ID", options.id, "the game's ID of the player or team");
    level->add_flag("--all", options.all, "every chant the game plays");
    AddLoudnessOption(level, options.shape.loudness);
    // AddLoudnessOption registers the option; only here is it made compulsory, as level has
    // nothing to do without a target.
    level->get_option("--loudness")->required();

    CLI::App* history = app.add_subcommand("history", "list the changes that can be undone");
    history->add_flag("--json", options.json, "one JSON document");
    CLI::Option* keep = history->add_option("--keep", options.keep,
                                            "drop the oldest changes first, keeping the latest N");
    CLI::App* undo = app.add_subcommand("undo", "take back the latest change");

    CLI::App* games = app.add_subcommand(
        "games", "list every copy of the game found, where it was found and its edition");
    games->add_flag("--json", options.json, "one JSON document");

    std::vector<std::string> selfTestFiles;
    CLI::App* selfTest = app.add_subcommand(
        "self-test", "check that MP3 files decode on all cores to the bytes of one decoder");
    selfTest->add_option("FILE", selfTestFiles, "MP3 files")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Help and version arrive as exceptions derived from ParseError. Their handlers must stand
        // before the general one, which would report them as wrong usage.
        out << app.help();
        return kSuccess;
    } catch (const CLI::CallForVersion&) {
        out << "stadivox-cli " << STADIVOX_VERSION << "\n";
        return kSuccess;
    } catch (const CLI::ParseError& error) {
        // A word that names no command is said as such, not as a command missing.
        const std::vector<std::string> unknown = app.remaining();
        // Holds only when no command was recognised and the first unknown word is no option. So
        // "instal" gets this message, while "--jsn" keeps the library's own.
        if (app.get_subcommands().empty() && !unknown.empty() &&
            !unknown.front().starts_with("-")) {
            err << "stadivox-cli: there is no command \"" << unknown.front()
                << "\" (see stadivox-cli --help)\n";
            return kUsage;
        }
        err << "stadivox-cli: " << error.what() << " (see stadivox-cli --help)\n";
        return kUsage;
    }

    // These two commands come before ResolveGame, so they work on a machine without the game.
    if (games->parsed()) {
        return Games(options, out, err);
    }
    if (selfTest->parsed()) {
        return SelfTest(selfTestFiles, out);
    }
    // From here on options.game is filled, and ChosenGame can be used by every command below.
    if (const auto status = ResolveGame(options, err)) {
        return *status;
    }
    // The commands named here work on the folder directly and are checked in one place. Install,
    // install-many and level make the same check through GameToChange, which prepares the sounds
    // folder as well; list and check report a catalogue that cannot be read.
    if ((history->parsed() || undo->parsed() || remove->parsed() || repair->parsed()) &&
        !IsAGame(options, err)) {
        return kFailure;
    }
    if (list->parsed()) {
        return List(options, out, err, false);
    }
    if (check->parsed()) {
        return List(options, out, err, true);
    }
    if (install->parsed()) {
        return Install(options, out, err);
    }
    if (installMany->parsed()) {
        return InstallMany(options, out, err);
    }
    if (remove->parsed()) {
        return Remove(options, out, err);
    }
    if (level->parsed()) {
        return LevelCommand(options, out, err);
    }
    if (history->parsed()) {
        // The option's count tells "--keep 0" from no --keep at all: the first passes on a zero,
        // the second passes on nothing.
        return cli::History(ChosenGame(options), options.json,
                            keep->count() > 0 ? std::optional(options.keep) : std::nullopt, out,
                            err);
    }
    if (undo->parsed()) {
        return cli::Undo(ChosenGame(options), out, err);
    }
    return Repair(options, out, err);
}

}  // namespace stadivox::cli
