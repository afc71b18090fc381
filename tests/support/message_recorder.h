#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/message.h"

namespace stadivox::test {

// Records every message box instead of showing it: a real box would wait for a click.
class MessageRecorder final : public MessageService {
public:
    void Show(const Message& message) override { shown.push_back(message); }

    // Exactly one box was shown: the current text of `key`, task-modal, the system's title.
    // `caption`: empty for the system's own title.
    void ExpectOnly(TextKey key, MessageIcon icon, const LanguageTexts& texts,
                    const std::string& caption = {}) const {
        ASSERT_EQ(shown.size(), 1u);
        Message expected = TextMessage(texts, key, icon);
        expected.caption = caption;
        EXPECT_EQ(shown[0], expected);
    }

    std::vector<Message> shown;
};

}  // namespace stadivox::test
