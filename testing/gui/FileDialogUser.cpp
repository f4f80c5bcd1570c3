/*
 * Answers a file dialog from a timer, because the code that opens the dialog does not return to
 * the test until it closes. The test arms the timer first and then opens the dialog; every 10 ms
 * the timer looks for a visible one and tries to fill it in. One flag holds the outcome, so only
 * one answer should be armed at a time.
 */
#include "testing/gui/FileDialogUser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace gui_test
{

namespace
{

bool g_answered = false;

QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Types into the name field and presses the dialog's accept button; false while the dialog is
// not ready for it.
bool answer(QFileDialog* dialog, const QString& typed)
{
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (!edit || !buttons)
        return false;
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->setText(typed);
    // The accept button is a different standard button in an open dialog than in a save dialog.
    QPushButton* accept = buttons->button(
        dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
    if (!accept || !accept->isEnabled())
        return false;
    accept->click();
    return true;
}

} // namespace

void typeIntoNextFileDialog(const std::string& typed, int ms)
{
    g_answered = false;
    auto* poll = new QTimer;
    // The clock has to outlive this function, so the callback deletes it once the timer is
    // stopped.
    auto* clock = new QElapsedTimer;
    clock->start();
    const QString text = QString::fromStdString(typed);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, text, ms] {
        QFileDialog* dialog = shownFileDialog();
        if ((dialog && answer(dialog, text)) || clock->elapsed() > ms) {
            g_answered = dialog != nullptr;
            poll->stop();
            poll->deleteLater();
            delete clock;
        }
    });
    poll->start(10);
}

bool fileDialogAnswered()
{
    return g_answered;
}

} // namespace gui_test
