#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "app/language_texts.h"
#include "core/chant.h"

namespace stadivox::qt {

// The questions the windows ask before acting; a seam so that tests can answer them.
class Questions {
public:
    virtual ~Questions() = default;
    // Yes or no; no when the box is closed.
    virtual bool Confirm(QWidget* parent, const QString& question) = 0;
    // Player or team, in the current language; empty when the user cancels.
    virtual std::optional<ChantKind> ChooseKind(QWidget* parent, const LanguageTexts& texts) = 0;
};

class SystemQuestions final : public Questions {
public:
    bool Confirm(QWidget* parent, const QString& question) override;
    std::optional<ChantKind> ChooseKind(QWidget* parent, const LanguageTexts& texts) override;
};

}  // namespace stadivox::qt
