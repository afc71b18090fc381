// The installed chants window, the button that opens it, and files dropped on the main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "app/chants_table.h"
#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "audio_corpus.h"
#include "core/change_history.h"
#include "core/change_record.h"
#include "core/game_lock.h"
#include "game_fixture.h"
#include "gui/chants_window.h"
#include "program_fixture.h"
#include "tone_wav.h"

namespace stadivox {
namespace {

using namespace qt;

class ChantsWindowTest : public test::ProgramFixture {
protected:
    ChantsWindowTest() {
        Start();
        GameFolderEdit()->setText(QString::fromStdString(game.Game().text()));
    }

    void Sound(const std::string& name) const {
        game.root.Write("game/data/sounds/" + name,
                        test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    }
    static QStringList Column(const QTableWidget& table, int column) {
        QStringList cells;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!table.isRowHidden(row)) {
                cells << table.item(row, column)->text();
            }
        }
        return cells;
    }
    std::unique_ptr<ChantsWindow> OpenWindow() {
        return std::make_unique<ChantsWindow>(game.Game(), running->player(), messages, questions,
                                              Window().texts(), loudness);
    }
    static void Select(QTableWidget& table, int idColumnRowWith, const QString& id) {
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.item(row, idColumnRowWith)->text() == id) {
                table.setCurrentCell(row, 0);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
    }

    // The loudness of a chant file, measured as the tests measure it.
    static double MeasuredLufs(const fs::path& file) {
        const auto sound = audio::ReadPcmSound(Utf8FromPath(file));
        EXPECT_TRUE(sound.has_value()) << Utf8FromPath(file);
        const auto loudness =
            sound ? audio::MeasureLoudness(*sound) : std::expected<audio::Loudness, std::string>();
        return loudness && loudness->integrated ? *loudness->integrated : 0.0;
    }
    // The number of LUFS a loudness cell shows: "-16.2 LUFS / -1.3 dBTP".
    static double ShownLufs(const QString& cell) {
        EXPECT_TRUE(cell.endsWith(" dBTP") && cell.contains(" LUFS / ")) << cell.toStdString();
        return cell.section(' ', 0, 0).toDouble();
    }
    static QString CellOf(const QTableWidget& table, const QString& id, int column) {
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.item(row, kIdColumn)->text() == id) {
                return table.item(row, column)->text();
            }
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
        return {};
    }
    static void WaitForMeasures(const QTableWidget& table) {
        QTRY_VERIFY_WITH_TIMEOUT(!Column(table, kLoudnessColumn).contains("measuring..."), 20000);
    }

    test::GameFixture game;
    LoudnessSetting loudness;
};

TEST_F(ChantsWindowTest, TableShowsTheChantsSortsAndFilters) {
    Sound("fm_pl_123.wav");
    Sound("fm_pl_9.wav");
    auto window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "Installed chants");
    auto* table = window->findChild<QTableWidget*>("chantTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 1), (QStringList{"9", "123", "45"}));
    EXPECT_EQ(Column(*table, 0), (QStringList{"Player", "Player", "Team"}));
    EXPECT_EQ(Column(*table, 2), (QStringList{"fm_pl_9.wav", "fm_pl_123.wav", ""}));
    EXPECT_EQ(Column(*table, 3)[0], "4.0 s") << "the test tone lasts four seconds";
    EXPECT_EQ(Column(*table, 4), (QStringList{"no list line", "ok", "no file"}));

    table->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(Column(*table, 1), (QStringList{"123", "45", "9"})) << "IDs sort as numbers";
    window->findChild<QLineEdit*>("filterEdit")->setText("NO ");
    EXPECT_EQ(Column(*table, 1), (QStringList{"45", "9"}));
}

// IDs sort by their number however long they are, as the catalogue orders them.
TEST_F(ChantsWindowTest, IdsOfAnyLengthSortByTheirNumber) {
    game.root.Write("game/data/match events/match_sounds.cfg",
                    std::string(test::kRealisticList) +
                        "SOUND_PLAYER_CHANT, \"FM_pl_123456789012345678901\", 0, 1, 2, 0\r\n"
                        "SOUND_PLAYER_CHANT, \"FM_pl_9999999999999\", 0, 1, 2, 0\r\n"
                        "SOUND_TEAM_CHANT, \"FM_tm_0045\", 0, 1, 2, 0\r\n");
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    table->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Column(*table, 1),
              (QStringList{"45", "0045", "123", "9999999999999", "123456789012345678901"}));
}

// With Russian chosen, the window, its question and its states speak Russian.
TEST_F(ChantsWindowTest, WindowSpeaksTheChosenLanguage) {
    QTest::mouseClick(Russian(), Qt::LeftButton);
    Sound("fm_pl_123.wav");
    auto window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "Установленные кричалки");
    EXPECT_EQ(window->findChild<QPushButton*>("removeButton")->text(), "Удалить...");
    auto* table = window->findChild<QTableWidget*>("chantTable");
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Состояние");
    EXPECT_EQ(table->horizontalHeaderItem(kLoudnessColumn)->text(), "Громкость");
    EXPECT_EQ(window->findChild<QPushButton*>("levelButton")->text(), "Выровнять");
    EXPECT_EQ(window->findChild<QComboBox*>("targetCombo")->itemText(2), "Громкость кричалок игры");
    EXPECT_EQ(Column(*table, 0), (QStringList{"Игрок", "Команда"}));
    EXPECT_EQ(Column(*table, 4), (QStringList{"в порядке", "нет файла"}));
    Select(*table, 1, "123");
    questions.confirmations = {false};
    window->findChild<QPushButton*>("removeButton")->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0],
              "Удалить кричалку (игрок) 123: её файл и её строку в списке игры?");
}

// Undo names the latest change and takes it back, file and list to the byte.
TEST_F(ChantsWindowTest, UndoTakesBackTheLatestChange) {
    Sound("fm_pl_123.wav");
    const std::string listBefore = game.ListBytes();
    auto window = OpenWindow();
    auto* undo = window->findChild<QPushButton*>("undoButton");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
    auto* table = window->findChild<QTableWidget*>("chantTable");
    Select(*table, 1, "123");
    questions.confirmations = {true};
    window->findChild<QPushButton*>("removeButton")->click();
    ASSERT_FALSE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().startsWith("Undo ")) << undo->text().toStdString();
    EXPECT_TRUE(undo->text().contains("123")) << "it names the chant";
    undo->click();
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_123.wav"),
              test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    EXPECT_EQ(game.ListBytes(), listBefore);
    EXPECT_EQ(Column(*table, 1), (QStringList{"123", "45"}));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

// Each chant's loudness and true peak fill their column as they are measured; Level, with no
// chant chosen, brings every chant to the target as one change, and Undo takes it back.
TEST_F(ChantsWindowTest, LoudnessColumnAndLevelToANumberThatUndoTakesBack) {
    game.root.Write("game/data/sounds/fm_pl_123.wav", test::ToneWav(3, 0.05));
    game.root.Write("game/data/sounds/fm_tm_45.wav", test::ToneWav(3, 0.5));
    const std::string quiet = test::ReadBytes(game.Sounds() / "fm_pl_123.wav");
    const std::string loud = test::ReadBytes(game.Sounds() / "fm_tm_45.wav");
    loudness = {LoudnessMode::Lufs, -20.0};
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    EXPECT_EQ(table->horizontalHeaderItem(kLoudnessColumn)->text(), "Loudness");
    WaitForMeasures(*table);
    EXPECT_NEAR(ShownLufs(CellOf(*table, "123", kLoudnessColumn)),
                MeasuredLufs(game.Sounds() / "fm_pl_123.wav"), 0.051);
    EXPECT_NEAR(ShownLufs(CellOf(*table, "45", kLoudnessColumn)),
                MeasuredLufs(game.Sounds() / "fm_tm_45.wav"), 0.051);
    EXPECT_LT(ShownLufs(CellOf(*table, "123", kLoudnessColumn)), -20.0);
    EXPECT_GT(ShownLufs(CellOf(*table, "45", kLoudnessColumn)), -10.0);
    table->sortByColumn(kLoudnessColumn, Qt::DescendingOrder);
    EXPECT_EQ(Column(*table, kIdColumn), (QStringList{"45", "123"})) << "sorted by the number";

    auto* target = window->findChild<QComboBox*>("targetCombo");
    EXPECT_EQ(target->currentText(), "Loudness in LUFS:") << "the setting chose the number";
    EXPECT_EQ(window->findChild<QDoubleSpinBox*>("targetLufsSpin")->value(), -20.0);
    auto* level = window->findChild<QPushButton*>("levelButton");
    ASSERT_TRUE(level->isEnabled());
    level->click();
    EXPECT_NEAR(MeasuredLufs(game.Sounds() / "fm_pl_123.wav"), -20.0, 0.5);
    EXPECT_NEAR(MeasuredLufs(game.Sounds() / "fm_tm_45.wav"), -20.0, 0.5);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_TRUE(messages.shown[0].text.starts_with("2 levelled to -20.0 LUFS, 0 skipped\n"))
        << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("Team 45: -20."), std::string::npos)
        << messages.shown[0].text;
    // The window read the game again and measures the levelled chants.
    WaitForMeasures(*table);
    EXPECT_NEAR(ShownLufs(CellOf(*table, "45", kLoudnessColumn)), -20.0, 0.5);

    auto* undo = window->findChild<QPushButton*>("undoButton");
    EXPECT_EQ(undo->text(), "Undo levelling of 2 chants");
    undo->click();
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_123.wav"), quiet);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_45.wav"), loud);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// The target is the player's setting, chosen here: "match the game" in a game of too few chants
// says that -16 LUFS serves; Level takes the chosen chants only, says which it skipped, and
// which the true peak ceiling held below the target.
TEST_F(ChantsWindowTest, LevelTakesTheChosenChantsAndSaysWhatItDid) {
    game.root.Write("game/data/sounds/fm_pl_123.wav", test::ToneWav(2, 0.05));
    game.root.Write("game/data/sounds/fm_tm_45.wav", test::ToneWav(2, 0.5));
    const std::string loud = test::ReadBytes(game.Sounds() / "fm_tm_45.wav");
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    auto* level = window->findChild<QPushButton*>("levelButton");
    auto* target = window->findChild<QComboBox*>("targetCombo");
    EXPECT_EQ(target->currentText(), "Loudness as it is");
    EXPECT_FALSE(level->isEnabled()) << "off: nothing to level to";
    target->setCurrentIndex(2);
    EXPECT_EQ(target->currentText(), "Loudness of the game's chants");
    EXPECT_EQ(loudness.mode, LoudnessMode::Game) << "the setting follows the window";
    ASSERT_TRUE(level->isEnabled());

    Select(*table, kIdColumn, "123");
    level->click();
    EXPECT_NEAR(MeasuredLufs(game.Sounds() / "fm_pl_123.wav"), -16.0, 0.5);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_45.wav"), loud) << "not chosen";
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string said = messages.shown[0].text;
    EXPECT_TRUE(said.starts_with("1 levelled to -16.0 LUFS (" +
                                 Window().texts()[TextKey::LevelTooFewChants] +
                                 "), 0 skipped\nPlayer 123: -1"))
        << said;
    EXPECT_TRUE(said.ends_with(" dBTP")) << said;

    // A number so loud that the tone's true peak would pass -1 dBTP, for a chant without a file
    // and the loud one.
    target->setCurrentIndex(1);
    window->findChild<QDoubleSpinBox*>("targetLufsSpin")->setValue(-0.5);
    EXPECT_EQ(loudness, (LoudnessSetting{LoudnessMode::Lufs, -0.5}));
    game.root.Write(
        "game/data/match events/match_sounds.cfg",
        std::string(test::kRealisticList) + "SOUND_PLAYER_CHANT, \"FM_pl_8\", 0, 1, 2, 0\r\n");
    window->Reload();
    table->clearSelection();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString id = table->item(row, kIdColumn)->text();
        if (id == "45" || id == "8") {
            table->selectionModel()->select(
                table->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    level->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    const Message& held = messages.shown[1];
    EXPECT_EQ(held.icon, MessageIcon::Warning);
    EXPECT_TRUE(held.text.starts_with(
        "0 levelled to -0.5 LUFS, 1 held below it by their true peak, 1 skipped\n"))
        << held.text;
    EXPECT_NE(held.text.find(Window().texts()[TextKey::LevelHeldByPeak]), std::string::npos)
        << held.text;
    EXPECT_NE(held.text.find("Player 8: no WAV file the game plays"), std::string::npos)
        << held.text;
    const double louder = MeasuredLufs(game.Sounds() / "fm_tm_45.wav");
    EXPECT_GT(louder, -6.0) << "levelled up as far as the ceiling lets it";
    EXPECT_LT(louder, -0.9);
}

TEST_F(ChantsWindowTest, RemoveAsksFirstThenRemovesFileAndLine) {
    Sound("fm_pl_123.wav");
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    Select(*table, 1, "123");
    questions.confirmations = {false, true};
    window->findChild<QPushButton*>("removeButton")->click();
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_123.wav")) << "no means no";
    Select(*table, 1, "123");
    window->findChild<QPushButton*>("removeButton")->click();
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
    EXPECT_EQ(game.ListBytes().find("FM_pl_123"), std::string::npos);
    EXPECT_EQ(Column(*table, 1), (QStringList{"45"}));
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_TRUE(messages.shown.empty());
}

// Every chosen chant goes after one question that names them, as one change: one undo brings
// them all back, files and list to the byte.
TEST_F(ChantsWindowTest, RemoveTakesEveryChosenChantAsOneChange) {
    Sound("fm_pl_123.wav");
    Sound("fm_pl_9.wav");
    const std::string listBefore = game.ListBytes();
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, kIdColumn)->text() != "45") {
            table->selectionModel()->select(
                table->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    questions.confirmations = {true};
    window->findChild<QPushButton*>("removeButton")->click();
    ASSERT_EQ(questions.asked.size(), 1u) << "one question for both";
    EXPECT_EQ(questions.asked[0],
              "Remove 2 chants, their files and their lines in the game's list, as one change: "
              "player 9, player 123?");
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_9.wav"));
    EXPECT_EQ(game.ListBytes().find("FM_pl_123"), std::string::npos);
    EXPECT_EQ(Column(*table, kIdColumn), (QStringList{"45"}));
    auto* undo = window->findChild<QPushButton*>("undoButton");
    EXPECT_EQ(undo->text(), "Undo removal of 2 chants");
    undo->click();
    EXPECT_EQ(game.ListBytes(), listBefore);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_123.wav fm_pl_9.wav");
    EXPECT_FALSE(undo->isEnabled()) << "one undo took the whole removal back";
    EXPECT_TRUE(messages.shown.empty());
}

// Play and Remove wait for a chosen chant; after a removal nothing is chosen (no other chant
// takes the removed one's place), and Delete in the table is Remove with its question.
TEST_F(ChantsWindowTest, DeleteRemovesAndAfterwardsNothingIsChosen) {
    Sound("fm_pl_123.wav");
    Sound("fm_pl_9.wav");
    auto window = OpenWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* table = window->findChild<QTableWidget*>("chantTable");
    auto* play = window->findChild<QPushButton*>("playButton");
    auto* remove = window->findChild<QPushButton*>("removeButton");
    EXPECT_FALSE(play->isEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(remove->isEnabled());
    table->setFocus();
    Select(*table, kIdColumn, "9");
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    questions.confirmations = {false, true};
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(questions.asked.size(), 1u) << "Delete asks as Remove does";
    EXPECT_EQ(questions.asked[0],
              "Remove the player chant 9: its file and its line in the game's list?");
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_9.wav")) << "no means no";
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_9.wav"));
    EXPECT_EQ(Column(*table, kIdColumn), (QStringList{"123", "45"}));
    EXPECT_TRUE(table->selectedItems().isEmpty()) << "no other chant was chosen in its place";
    EXPECT_EQ(table->currentRow(), -1);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(questions.asked.size(), 2u) << "Delete with nothing chosen asks nothing";
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
}

// Clear history drops every change after a yes; the chants stay as they are.
TEST_F(ChantsWindowTest, ClearHistoryAsksThenDropsTheChanges) {
    Sound("fm_pl_123.wav");
    Sound("fm_pl_9.wav");
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    auto* clear = window->findChild<QPushButton*>("clearHistoryButton");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), "Clear history...");
    EXPECT_FALSE(clear->isEnabled()) << "an empty history";
    for (const char* id : {"9", "123"}) {
        Select(*table, kIdColumn, id);
        questions.confirmations = {true};
        window->findChild<QPushButton*>("removeButton")->click();
    }
    ASSERT_EQ(ListChanges(game.Game())->size(), 2u);
    ASSERT_TRUE(clear->isEnabled());
    const std::string listAfter = game.ListBytes();

    questions.confirmations = {false};
    clear->click();
    EXPECT_EQ(questions.asked.back(),
              "Drop the changes the history holds (2)? Undo can no longer take them back; the "
              "chants stay as they are.");
    EXPECT_EQ(ListChanges(game.Game())->size(), 2u) << "no means no";
    questions.confirmations = {true};
    clear->click();
    EXPECT_TRUE(ListChanges(game.Game())->empty());
    EXPECT_EQ(game.ListBytes(), listAfter);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("undoButton")->isEnabled());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Changes dropped from the history: 2.");
    EXPECT_EQ(messages.shown[0].caption, kApplicationTitle);
}

// A change stopped part-way: the next change is not refused flatly but offers its undo, which
// a yes carries out; the change asked for is not made on top of it.
TEST_F(ChantsWindowTest, AnInterruptedChangeIsOfferedForUndoBeforeTheNext) {
    Sound("fm_pl_123.wav");
    const std::string chant = test::ReadBytes(game.Sounds() / "fm_pl_123.wav");
    const std::string listBefore = game.ListBytes();
    {
        // A removal of player 123 whose program stopped after the file went.
        const auto lock = LockGame(game.Game());
        ASSERT_TRUE(lock.has_value());
        auto recorder =
            ChangeRecorder::Begin(*lock, game.Game(), ChangeKind::Remove, "removal of player 123");
        ASSERT_TRUE(recorder.has_value());
        ASSERT_TRUE(recorder->KeepFile(game.Sounds() / "fm_pl_123.wav"));
        ASSERT_TRUE(recorder->Open());
        fs::remove(game.Sounds() / "fm_pl_123.wav");
    }
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    const QString question =
        "Finish or undo the interrupted removal of player 123 first: it was stopped part-way, "
        "and nothing is changed on top of it. Undo it now?";
    Select(*table, kIdColumn, "45");
    questions.confirmations = {false};
    window->findChild<QPushButton*>("removeButton")->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0], question);
    EXPECT_EQ(game.ListBytes(), listBefore) << "no means nothing changes";
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_123.wav"));

    questions.confirmations = {true};
    window->findChild<QPushButton*>("repairButton")->click();
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[1], question);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_123.wav"), chant) << "undone";
    EXPECT_EQ(game.ListBytes(), listBefore) << "and no repair on top of it";
    EXPECT_TRUE(ListChanges(game.Game())->empty());
    EXPECT_TRUE(messages.shown.empty()) << "no refusal besides the question";
}

// The columns fit the window (no horizontal scroll bar) and the sorted Length header has room
// for its title and its arrow, in the longer Russian words too.
TEST_F(ChantsWindowTest, ColumnsFitTheWindowAndTheirTitles) {
    QTest::mouseClick(Russian(), Qt::LeftButton);
    Sound("fm_pl_123456789012345678901.wav");
    auto window = OpenWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* table = window->findChild<QTableWidget*>("chantTable");
    table->sortByColumn(kLengthColumn, Qt::DescendingOrder);
    WaitForMeasures(*table);
    QTest::qWait(50);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << "column " << column << " shows its whole title";
    }
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
}

TEST_F(ChantsWindowTest, RepairRegistersFilesAndOnRequestDropsMissingLines) {
    Sound("fm_pl_9.wav");
    auto window = OpenWindow();
    window->findChild<QCheckBox*>("dropMissingCheck")->setChecked(true);
    window->findChild<QPushButton*>("repairButton")->click();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    EXPECT_EQ(Column(*table, 1), (QStringList{"9"}));
    EXPECT_EQ(Column(*table, 4), (QStringList{"ok"}));
    EXPECT_NE(game.ListBytes().find("FM_pl_9"), std::string::npos);
    // The player is told what the repair did, not left to guess from the list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.shown[0].caption, "Stadivox");
    EXPECT_TRUE(messages.shown[0].text.starts_with("1 line(s) added to the game's list, 2 removed"))
        << messages.shown[0].text;
}

// A file the game cannot play is left without a line, and the player is told which.
TEST_F(ChantsWindowTest, RepairLeavesAFileTheGameCannotPlayUnregistered) {
    game.root.Write("game/data/sounds/fm_tm_7.wav", "RIFF!");
    auto window = OpenWindow();
    window->findChild<QPushButton*>("repairButton")->click();
    EXPECT_EQ(game.ListBytes().find("FM_tm_7"), std::string::npos);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "0 line(s) added to the game's list, 0 removed; 0 leftover temporary file(s) "
              "removed\n\n" +
                  Window().texts()[TextKey::RepairLeftOut] +
                  "\nTeam 7: no list line, not a WAV file the game plays");
}

TEST_F(ChantsWindowTest, PlayUsesThePreview) {
    Sound("fm_pl_123.wav");
    auto window = OpenWindow();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    Select(*table, 1, "123");
    window->findChild<QPushButton*>("playButton")->click();
    EXPECT_TRUE(running->player().IsPlaying());
    running->player().Stop();
}

TEST_F(ChantsWindowTest, ButtonTakesItsCaptionFromTheLanguageAndOpensTheWindow) {
    auto* button = Find<QPushButton>("chantsButton");
    EXPECT_EQ(button->text(), "Chants...");
    EXPECT_EQ(button->geometry(), QRect(574, 493, 75, 21));
    EXPECT_EQ(GameFolderEdit()->geometry().right(), 568) << "the edit gave up the button's width";
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->close();
        }
    });
    button->click();
    EXPECT_EQ(opened, "Installed chants");

    fs::remove(game.List());
    button->click();
    messages.ExpectOnly(TextKey::ListMissing, MessageIcon::Information, Window().texts());
    QTest::mouseClick(Russian(), Qt::LeftButton);
    EXPECT_EQ(button->text(), "Кричалки...");
}

void Drop(QWidget& target, const std::vector<fs::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& file : files) {
        // Percent-encoded bytes, as a file manager sends them: names need not be UTF-8.
        urls << QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(Utf8FromPath(file)).toPercentEncoding("/"));
    }
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

TEST_F(ChantsWindowTest, OneDroppedFileOpensTheIdDialogForIt) {
    test::TempFolder music;
    // A name in an old code page, as stored on disk.
    const fs::path file = music.Write(
        "\xc3\xe8\xec\xed.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("long8k-mono.wav"))));
    bool typed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!typed && Dialog().isVisible()) {
            typed = true;
            QTest::keyClicks(IdEdit(), "31");
            QTest::keyClick(IdEdit(), Qt::Key_Return);
            if (Dialog().isVisible()) {
                Dialog().close();  // a failed install keeps it open
            }
        }
    });
    watch.start();
    Drop(Window(), {file});
    EXPECT_FALSE(typed) << "the dialog waits until the drop has been handled";
    QTRY_VERIFY(typed);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_31.wav"), test::ReadBytes(file));
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChantsWindowTest, SeveralDroppedFilesInstallAsABatchOfTheChosenKind) {
    test::TempFolder music;
    const fs::path bare =
        music.Write("7.mp3", test::ReadBytes(PathFromUtf8(test::CorpusFile("mono-8k-mpeg25.mp3"))));
    const fs::path named =
        music.Write("pl_8.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("long8k-mono.wav"))));
    const fs::path other = music.Write("cover.jpg", "JFIF");
    questions.kinds = {ChantKind::Team};
    Drop(Window(), {bare, named, other});
    QTRY_COMPARE(messages.shown.size(), 1u);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_tm_7.wav"));
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_8.wav"), test::ReadBytes(named));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.substr(0, 34), "2 installed, 0 replaced, 1 skipped");
    EXPECT_EQ(messages.shown[0].caption, "Stadivox");
    EXPECT_TRUE(Window().isEnabled());
}

// With a loudness saved, dropped files go in levelled to it, as one chant through the ID dialog.
TEST_F(ChantsWindowTest, DroppedFilesAreLevelledToTheSavedLoudness) {
    Stop();
    WriteSettings("FMPath=" + game.Game().text() + "\r\nPlaySample=0\r\nLoudness=-20\r\n");
    Start();
    GameFolderEdit()->setText(QString::fromStdString(game.Game().text()));
    test::TempFolder music;
    const fs::path loud = music.Write("pl_1.wav", test::ToneWav(2, 0.7));
    const fs::path quiet = music.Write("pl_2.wav", test::ToneWav(2, 0.05));
    Drop(Window(), {loud, quiet});
    QTRY_COMPARE(messages.shown.size(), 1u);
    EXPECT_TRUE(questions.asked.empty()) << "each file names its kind: no question about bare IDs";
    EXPECT_NEAR(MeasuredLufs(game.Sounds() / "fm_pl_1.wav"), -20, 0.5);
    EXPECT_NEAR(MeasuredLufs(game.Sounds() / "fm_pl_2.wav"), -20, 0.5);
}

TEST_F(ChantsWindowTest, CancellingTheKindInstallsNothing) {
    test::TempFolder music;
    questions.kinds = {std::nullopt};
    Drop(Window(), {music.Write("1.wav", "RIFF"), music.Write("2.wav", "RIFF")});
    QTRY_COMPARE(questions.asked.size(), 1u);
    QTest::qWait(50);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace stadivox
