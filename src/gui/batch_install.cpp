#include "gui/batch_install.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <atomic>
#include <thread>

#include "audio/install_batch.h"

namespace stadivox {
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

    std::atomic<std::size_t> done = 0;
    std::atomic<bool> finished = false;
    std::expected<BatchResult, std::string> result;
    {
        const std::jthread worker([&] {
            result = audio::InstallBatch(game, plan,
                                         [&done](std::size_t ended, std::size_t) { done = ended; });
            finished = true;
        });
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            progress.setValue(static_cast<int>(done.load()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return result;
}

}  // namespace stadivox
