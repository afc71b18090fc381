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

#include "gui/main_window.h"
#include "gui/chant_id_dialog.h"
#include "fake_views.h"
#include "qt_print.h"
#include "stadivox_application.h"
#include "temp_folder.h"
#include "core/wine_registry.h"

namespace stadivox::test {

// Answers the folder dialog as the test says, instead of waiting for a person.
class AnsweringFolderDialog final : public FolderDialog {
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
        static_cast<StadivoxApplication*>(QCoreApplication::instance())
            ->SetErrorMessages(&messages);
    }
    ~ProgramFixture() override {
        Stop();
        static_cast<StadivoxApplication*>(QCoreApplication::instance())->SetErrorMessages(nullptr);
        std::error_code ignored;
        fs::current_path(startFolder_, ignored);
    }

    void Start() {
        registry = std::make_unique<WinePrefixRegistry>(prefix.path());
        Form1 = std::make_unique<TForm1>(MainWindowEnvironment{
            program.path(), registry.get(), &messages, &folderDialog, [](int) { return 1; }});
        ASSERT_FALSE(Form1->StartUpFailed());
        Form2 = std::make_unique<TForm2>(*Form1, *Form1, messages, Form1->texts());
        Form1->SetIdDialog(Form2.get());
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1.get()));
    }

    // Closes the program: the ID dialog goes first, then the main window saves the settings.
    void Stop() {
        Form2.reset();
        Form1.reset();
    }

    void WriteSettings(const std::string& body) const {
        program.Write("settings.ini", "[Settings]\r\n" + body);
    }

    template <class Widget>
    Widget* Find(const char* name) const {
        Widget* widget = Form1->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr && Form2) {
            widget = Form2->findChild<Widget*>(QString::fromLatin1(name));
        }
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    DirectoryListBox* Folders() const { return Find<DirectoryListBox>("JvDirectoryListBox1"); }
    FileListBox* Files() const { return Find<FileListBox>("JvFileListBox1"); }
    DirectoryEdit* GameFolderEdit() const { return Find<DirectoryEdit>("JvDirectoryEdit1"); }
    QCheckBox* PlayCheck() const { return Find<QCheckBox>("CheckBox1"); }
    QRadioButton* English() const { return Form1->findChild<QRadioButton*>("rbut1"); }
    QRadioButton* Russian() const { return Form1->findChild<QRadioButton*>("rbut2"); }
    QString PathLabel() const { return Form1->findChild<QLabel*>("Label1")->text(); }
    QLineEdit* IdEdit() const { return Form2->findChild<QLineEdit*>("Edit1"); }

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
    std::unique_ptr<WinePrefixRegistry> registry;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;

private:
    fs::path startFolder_;
};

}  // namespace stadivox::test
