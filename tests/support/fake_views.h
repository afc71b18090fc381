#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_views.h"

namespace stadivox::test {

// Records every message box instead of showing it: a real box would wait for a click.
class MessageRecorder final : public MessageService {
public:
    void Show(const Message& message) override { shown.push_back(message); }

    // Exactly one box was shown: the current text of `key`, task-modal, the system's title.
    void ExpectOnly(TextKey key, MessageIcon icon, const LanguageTexts& texts) const {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].key, key);
        EXPECT_EQ(shown[0].text, texts[key]);
        EXPECT_EQ(shown[0].icon, icon);
        EXPECT_EQ(shown[0].modality, MessageModality::TaskModal);
        EXPECT_TRUE(shown[0].caption.empty());
    }

    std::vector<Message> shown;
};

// The main window's side of the installation, until the real window drives these tests.
struct FakeMainWindow final : MainWindowView {
    std::string gameFolderText;
    std::string selectedFilePath;
    std::string gamePath;

    std::string GameFolderText() const override { return gameFolderText; }
    std::string SelectedFilePath() const override { return selectedFilePath; }
    std::string GamePath() const override { return gamePath; }
};

// The ID dialog's side: its close handling clears the ID, as the dialog's does.
struct FakeIdDialog final : IdDialogView {
    std::string id;
    ChantKind kind = ChantKind::Player;
    bool open = true;
    int closeCount = 0;

    std::string IdText() const override { return id; }
    ChantKind SelectedChantKind() const override { return kind; }
    void ClearAndFocusId() override { id.clear(); }
    void Close() override {
        id.clear();
        open = false;
        ++closeCount;
    }
};

}  // namespace stadivox::test
