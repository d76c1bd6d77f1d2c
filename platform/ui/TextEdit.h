#pragma once
// The one bracket of edits, for views and commands alike: while a TextEdit lives, the edits of a
// text are one transaction of whoever owns the text (the text storage's delegate, told through
// TextStorageDelegate's transaction calls) and one undo step (a group on the undo manager), named
// when a name is given. Brackets nest: an inner one joins the outermost, whose name wins unless
// only an inner one names the step.
//
//   {
//       TextEdit etape(*view, QStringLiteral("Gras"));   // the view's storage and undo manager
//       storage->addAttribute(…);
//   }                                                    // one step "Gras", one transaction
//
// A command of the document opens it on the document's text and undo manager (the manuscript's
// Edition is this bracket); a view's own edits that take several changes open it on the view.

#include <QPointer>
#include <QString>

class TextStorage;
class TextStorageDelegate;
class TextView;
class UndoManager;

class TextEdit {
public:
    // storage: the text edited (null: an undo step alone); undoManager: where the step is
    // recorded (null: none, the edits still make one transaction). guard, when given, is what
    // the storage lives as long as: once it is gone, the bracket closes the undo step alone.
    TextEdit(TextStorage *storage, UndoManager *undoManager, const QString &name = QString(),
             QObject *guard = nullptr);
    // The view's text and its undo manager (none when the view allows no undo).
    explicit TextEdit(TextView &view, const QString &name = QString());
    ~TextEdit();
    TextEdit(const TextEdit &) = delete;
    TextEdit &operator=(const TextEdit &) = delete;

    // Names the step (an empty name leaves the one the edits gave, "Frappe" for typing).
    void setName(const QString &name) { m_name = name; }

private:
    TextStorageDelegate *owner() const;

    TextStorage *m_storage = nullptr;
    QPointer<UndoManager> m_undoManager;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
    QString m_name;
};
