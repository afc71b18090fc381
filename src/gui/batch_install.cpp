#include "gui/batch_install.h"

#include <QEventLoop>
#include <QProgressDialog>

#include "app/background_run.h"
#include "audio/install_batch.h"

namespace stadivox::qt {
namespace {

// A batch cannot be stopped halfway: no cancel button, no close box, Escape does nothing.
class BatchProgressDialog final : public QProgressDialog {
public:
    BatchProgressDialog(const QString& text, int total, QWidget* parent)
        : QProgressDialog(text, QString(), 0, total, parent) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowTitle(QStringLiteral("Stadivox"));
        setWindowModality(Qt::WindowModal);
        setCancelButton(nullptr);
        setMinimumDuration(0);
        setValue(0);
    }
    void reject() override {}
};

}  // namespace

std::expected<BatchResult, std::string> InstallBatchWithProgress(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts,
                                                                 QWidget* parent) {
    BatchProgressDialog progress(QString::fromStdString(texts[TextKey::BatchProgressText]),
                                 static_cast<int>(plan.items.size()), parent);

    // The batch runs on a thread of its own; the window waits in an event loop that each piece
    // of news wakes.
    QEventLoop loop;
    const auto update = [&loop, &progress](const BackgroundRun<BatchResult>& run) {
        progress.setValue(static_cast<int>(run.done()));
        if (run.finished()) {
            loop.quit();
        }
    };
    BackgroundRun<BatchResult> run(
        [&](const BackgroundRun<BatchResult>::Report& report) {
            return audio::InstallBatch(game, plan, report);
        },
        [&] {
            QMetaObject::invokeMethod(
                &loop, [&] { update(run); }, Qt::QueuedConnection);
        });
    if (!run.finished()) {
        loop.exec();
    }
    return run.TakeResult();
}

}  // namespace stadivox::qt
