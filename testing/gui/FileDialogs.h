#pragma once
// The real file dialog driven as a user drives it: the next one that shows is answered by
// typing into its name field or by choosing files in its list, then pressing Open or Save.
#include "testing/gui/Pump.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace gui_test
{

// Runs `act` on the next file dialog that shows, from a timer while the dialog runs.
inline void onNextFileDialog(std::function<void(QFileDialog*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            if (dlg && dlg->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(dlg);
                return;
            }
        }
    });
    poll->start(10);
}

// Types `text` into the dialog's name field, which keeps the focus as typing leaves it.
inline void typeFileName(QFileDialog* dlg, const QString& text)
{
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        return;
    QApplication::setActiveWindow(dlg);
    edit->setFocus();
    edit->setText(text);
}

// Selects the files of these names in the dialog's list, as clicks (with Ctrl for the
// further ones) select them; the name field then shows what the list writes into it.
// False when the list does not show them all.
inline bool chooseInFileList(QFileDialog* dlg, const QStringList& names)
{
    auto* list = dlg->findChild<QListView*>("listView");
    auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
    if (!model)
        return false;
    const QString folder = dlg->directory().absolutePath();
    std::vector<QModelIndex> rows;
    const bool shown = pumpUntil([&] {
        rows.clear();
        for (const QString& name : names) {
            const QModelIndex index = model->index(folder + "/" + name);
            if (!index.isValid() || index.parent() != list->rootIndex())
                return false;
            rows.push_back(index);
        }
        return true;
    });
    if (!shown)
        return false;
    list->setFocus();
    bool first = true;
    for (const QModelIndex& index : rows) {
        list->selectionModel()->setCurrentIndex(index,
            (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                | QItemSelectionModel::Rows);
        first = false;
    }
    return true;
}

// The dialog's Open or Save button.
inline QPushButton* fileDialogButton(QFileDialog* dlg)
{
    auto* box = dlg->findChild<QDialogButtonBox*>("buttonBox");
    if (!box)
        return nullptr;
    QPushButton* open = box->button(QDialogButtonBox::Open);
    return open ? open : box->button(QDialogButtonBox::Save);
}

// Presses the Open or Save button; false when it cannot be pressed. A message box nobody
// answers within `ms` is closed and the dialog cancelled, so a failing test does not hang.
inline bool pressFileDialogButton(QFileDialog* dlg, int ms = 20000)
{
    QPushButton* button = fileDialogButton(dlg);
    if (!button || !button->isEnabled())
        return false;
    QPointer<QFileDialog> guarded(dlg);
    QTimer::singleShot(ms, [guarded] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                qWarning("an unanswered box: %s", qPrintable(box->text()));
                box->reject();
            }
        if (guarded && guarded->isVisible())
            guarded->reject();
    });
    button->click();
    return true;
}

// Answers the next message box the dialog shows with `button`; its text goes to `text`.
inline void answerNextQtBox(QMessageBox::StandardButton button, QString* text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, button, text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                if (text)
                    *text = box->text();
                if (QAbstractButton* b = box->button(button))
                    b->click();
                return;
            }
        }
    });
    poll->start(10);
}

} // namespace gui_test
