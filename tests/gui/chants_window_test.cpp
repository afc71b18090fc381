// The installed chants window, the button that opens it, and files dropped on the main window.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "audio_corpus.h"
#include "game_fixture.h"
#include "gui/chants_window.h"
#include "program_fixture.h"

namespace stadivox {
namespace {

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
                                              Window().texts());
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

    test::GameFixture game;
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
    EXPECT_EQ(Column(*table, 0), (QStringList{"Игрок", "Команда"}));
    EXPECT_EQ(Column(*table, 4), (QStringList{"в порядке", "нет файла"}));
    Select(*table, 1, "123");
    questions.confirmations = {false};
    window->findChild<QPushButton*>("removeButton")->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0],
              "Удалить кричалку (Игрок) 123: её файл и её строку в списке игры?");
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

TEST_F(ChantsWindowTest, RepairRegistersFilesAndOnRequestDropsMissingLines) {
    Sound("fm_pl_9.wav");
    auto window = OpenWindow();
    window->findChild<QCheckBox*>("dropMissingCheck")->setChecked(true);
    window->findChild<QPushButton*>("repairButton")->click();
    auto* table = window->findChild<QTableWidget*>("chantTable");
    EXPECT_EQ(Column(*table, 1), (QStringList{"9"}));
    EXPECT_EQ(Column(*table, 4), (QStringList{"ok"}));
    EXPECT_NE(game.ListBytes().find("FM_pl_9"), std::string::npos);
}

// A file the game cannot play is left without a line, and the player is told which.
TEST_F(ChantsWindowTest, RepairLeavesAFileTheGameCannotPlayUnregistered) {
    game.root.Write("game/data/sounds/fm_tm_7.wav", "RIFF!");
    auto window = OpenWindow();
    window->findChild<QPushButton*>("repairButton")->click();
    EXPECT_EQ(game.ListBytes().find("FM_tm_7"), std::string::npos);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[0].text, Window().texts()[TextKey::RepairLeftOut] +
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
    messages.ExpectOnly(TextKey::ErrorFile, MessageIcon::Information, Window().texts());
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
