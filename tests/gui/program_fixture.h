#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

#include "audio/qt_audio_output.h"
#include "core/wine_registry.h"
#include "gui/program.h"
#include "message_recorder.h"
#include "qt_print.h"
#include "temp_folder.h"

namespace stadivox::test {

// Answers the folder dialog as the test says, instead of waiting for a person.
class AnsweringFolderDialog final : public qt::FolderDialog {
public:
    std::optional<QString> ChooseFolder(QWidget*, const QString& start) override {
        starts.push_back(start);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> answers;
    std::vector<QString> starts;
};

// Answers the windows' questions as the test says; with no answer left, no and cancel.
class AnsweringQuestions final : public qt::Questions {
public:
    bool Confirm(QWidget*, const QString& question) override {
        asked.push_back(question);
        if (confirmations.empty()) {
            return false;
        }
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    std::optional<ChantKind> ChooseKind(QWidget*, const LanguageTexts&) override {
        asked.push_back(QStringLiteral("kind"));
        if (kinds.empty()) {
            return std::nullopt;
        }
        const auto answer = kinds.front();
        kinds.pop_front();
        return answer;
    }
    std::deque<bool> confirmations;
    std::deque<std::optional<ChantKind>> kinds;
    std::vector<QString> asked;
};

// The program as main() puts it together, in a program folder of its own (with the shipped
// language files) and an empty Wine prefix, with its message boxes recorded.
class ProgramFixture : public testing::Test {
protected:
    ProgramFixture() {
        for (const char* language : {"english.lng", "russian.lng"}) {
            fs::copy_file(PathFromUtf8(std::string(STADIVOX_LANGUAGE_FOLDER) + "/" + language),
                          program.path() / language);
        }
        std::error_code ignored;
        startFolder_ = fs::current_path(ignored);
    }
    ~ProgramFixture() override {
        Stop();
        std::error_code ignored;
        fs::current_path(startFolder_, ignored);
    }

    void Start() {
        registry = std::make_unique<WinePrefixRegistry>(prefix.path());
        running = qt::Program::Start(qt::ProgramEnvironment{
            program.path(),
            *registry,
            messages,
            folderDialog,
            questions,
            [](int) { return 1; },
            [] { return std::unique_ptr<audio::AudioOutput>(audio::QtAudioOutput::OpenDefault()); },
            {}});
        ASSERT_NE(running, nullptr) << "needs a sound server; ./scripts/test starts one";
        running->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    // Ends the program as main() does: the settings are saved, then everything goes.
    void Stop() {
        if (running) {
            running->SaveSettings();
            running.reset();
        }
    }

    qt::MainWindow& Window() const { return running->mainWindow(); }
    qt::ChantIdDialog& Dialog() const { return running->idDialog(); }

    void WriteSettings(const std::string& body) const {
        program.Write("settings.ini", "[Settings]\r\n" + body);
    }

    template <class Widget>
    Widget* Find(const char* name) const {
        Widget* widget = Window().findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            widget = Dialog().findChild<Widget*>(QString::fromLatin1(name));
        }
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    qt::FolderList* Folders() const { return Find<qt::FolderList>("folderList"); }
    qt::FileList* Files() const { return Find<qt::FileList>("fileList"); }
    qt::FolderEdit* GameFolderEdit() const { return Find<qt::FolderEdit>("gameFolderEdit"); }
    QCheckBox* PlayCheck() const { return Find<QCheckBox>("playOnClickCheck"); }
    QRadioButton* English() const { return Find<QRadioButton>("englishRadio"); }
    QRadioButton* Russian() const { return Find<QRadioButton>("russianRadio"); }
    QString PathLabel() const { return Find<QLabel>("gameFolderLabel")->text(); }
    QLineEdit* IdEdit() const { return Find<QLineEdit>("idEdit"); }

    QStringList FileNames() const {
        QStringList names;
        for (int i = 0; i < Files()->count(); ++i) {
            names << Files()->item(i)->text();
        }
        return names;
    }

    TempFolder program;
    TempFolder prefix;
    MessageRecorder messages;
    AnsweringFolderDialog folderDialog;
    AnsweringQuestions questions;
    std::unique_ptr<WinePrefixRegistry> registry;
    std::unique_ptr<qt::Program> running;

private:
    fs::path startFolder_;
};

}  // namespace stadivox::test
