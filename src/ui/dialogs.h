// The modal dialogs the window runs: its file dialogs, its message boxes and the data file's
// dialog. They are reached through the Dialogs interface so that tests can answer them without
// a modal loop.
#pragma once

#include <QString>
#include <QStringList>

class QProgressDialog;
class QWidget;

namespace rmanova {

class DesignDialog;
class ImportDialog;

/// A file dialog's state between uses: it remembers the last file name and proposes it the
/// next time. Neither the file nor its folder need exist, and an existing file is used without
/// a question. Without name filters (the worksheet's dialogs) there is no filter and no
/// default extension; with them, the dialog offers those file types and a name typed without
/// an extension gets the chosen type's first one.
struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;           ///< the dialog window's caption, set by each command before running it
    QString fileName;        ///< proposed when the dialog opens; the chosen full path afterwards
    QStringList nameFilters; ///< file types offered, e.g. "HTML (*.html *.htm)"
    QString selectedNameFilter; ///< the type proposed when it opens; the chosen one afterwards
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// Runs `dialog` modally. Confirming stores the full path in dialog.fileName and returns
    /// true; dismissing leaves dialog.fileName as it was and returns false.
    virtual bool execute(FileDialog &dialog, QWidget *parent) = 0;
    /// A message box with one OK button and no icon, captioned `caption`.
    virtual void showMessage(const QString &caption, const QString &text) = 0;
    /// The error box that ends a failed command: a stop icon and one OK button.
    virtual void showError(const QString &caption, const QString &text) = 0;
    /// A long command has made `progress`, its progress dialog, which shows itself after half
    /// a second (ui/long_operation.h), or starts it over for its next step; tests answer it
    /// here, by pressing its cancel button for instance. The real dialog needs nothing done.
    virtual void progressStarted(QProgressDialog &progress) { static_cast<void>(progress); }
    /// Runs the data file's dialog modally; true when its choices are confirmed. Dialogs that
    /// do not show it dismiss it.
    virtual bool runImportDialog(ImportDialog &dialog);
    /// Runs the design dialog (計画…) modally; true when its design is confirmed. Dialogs that
    /// do not show it dismiss it.
    virtual bool runDesignDialog(DesignDialog &dialog);
};

/// The real dialogs: Qt's widget file dialog (the same on every desktop) and QMessageBox,
/// centred on the screen.
class ModalDialogs final : public Dialogs {
public:
    bool execute(FileDialog &dialog, QWidget *parent) override;
    void showMessage(const QString &caption, const QString &text) override;
    void showError(const QString &caption, const QString &text) override;
    bool runImportDialog(ImportDialog &dialog) override;
    bool runDesignDialog(DesignDialog &dialog) override;
};

} // namespace rmanova
