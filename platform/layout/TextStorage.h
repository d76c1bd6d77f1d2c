#pragma once
// The mutable attributed text that layout managers lay out. Every edit (or every batch of
// edits between beginEditing() and endEditing()) is processed once: the delegate hears the
// edit mask, the edited range (in the new text) and the change in length, may fix attributes
// while processing, then every layout manager is told and invalidates from the edited
// paragraph on; other observers (TextStorageObserver) are told after them, and the delegate
// last of all (textStorageDidEndEditing).
//
// A recorder, while one is set, hears every single change as it is made (each replacement or
// attribute change, before any processing), with what it replaced: an undo can be recorded
// from these primitives exactly, whatever the edit touches. A storage with a recorder has its
// undo recorded there alone (the text views of it record only the selection).
//
//   TextStorage storage;
//   LayoutManager lm;  storage.addLayoutManager(&lm);
//   storage.beginEditing();
//   storage.replaceCharacters(Range(0, 0), QStringLiteral("Bonjour"));
//   storage.addAttribute(Attr::Font, FontDescriptor("Calibri", 11), Range(0, 7));
//   storage.endEditing();   // one processEditing: mask chars|attrs, range {0,7}, delta +7

#include "platform/layout/TextStorageObserver.h"
#include "platform/text/AttributedString.h"

#include <QList>

class LayoutManager;
class TextStorage;

class TextStorageDelegate {
public:
    virtual ~TextStorageDelegate() = default;
    // Before the layout managers hear of the edit; attributes may be fixed here (changes made
    // here join the edit being processed).
    virtual void textStorageWillProcessEditing(TextStorage *, unsigned /*editMask*/, Range /*editedRange*/,
                                               int /*changeInLength*/) {}
    // After attribute fixing; changes made here also join the edit being processed.
    virtual void textStorageDidProcessEditing(TextStorage *, unsigned /*editMask*/, Range /*editedRange*/,
                                              int /*changeInLength*/) {}
    // After every layout manager and observer heard of the processed edit (what it finally
    // changed, fixes included). The text must not be changed here.
    virtual void textStorageDidEndEditing(TextStorage *, unsigned /*editMask*/, Range /*editedRange*/,
                                          int /*changeInLength*/) {}
    // The edits of a transaction (platform/ui's TextEdit bracket, opened by views and commands
    // alike; transactions nest) are one change of whoever owns the text: begin, then, once its
    // edits are done and before its undo step closes, complete (what the transaction still owes
    // joins its step), then end (after the step closed: the owner notifies once).
    virtual void textStorageBeginTransaction(TextStorage *) {}
    virtual void textStorageCompleteTransaction(TextStorage *) {}
    virtual void textStorageEndTransaction(TextStorage *) {}
};

class TextStorageRecorder {
public:
    virtual ~TextStorageRecorder() = default;
    // One change was made: newRange (in the new text) now holds what replaced `replaced`.
    // Called before the change is processed. The text must not be changed here.
    virtual void textStorageDidReplace(TextStorage *, Range newRange, const AttributedString &replaced) = 0;
};

class TextStorage : public MutableAttributedString {
public:
    TextStorage();
    explicit TextStorage(const AttributedString &text);
    ~TextStorage() override;
    TextStorage(const TextStorage &) = delete;
    TextStorage &operator=(const TextStorage &) = delete;

    void setDelegate(TextStorageDelegate *delegate) { m_delegate = delegate; }
    TextStorageDelegate *delegate() const { return m_delegate; }
    // Not owned; null: none (the usual case: what it replaced is then never kept).
    void setRecorder(TextStorageRecorder *recorder) { m_recorder = recorder; }
    TextStorageRecorder *recorder() const { return m_recorder; }

    // Layout managers are not owned. A layout manager follows one storage: adding it here
    // removes it from the one it followed.
    void addLayoutManager(LayoutManager *layoutManager);
    void removeLayoutManager(LayoutManager *layoutManager);
    const QList<LayoutManager *> &layoutManagers() const { return m_layoutManagers; }

    // Other observers of the edits (not owned; one that goes away removes itself first). They
    // hear each processed edit after every layout manager, so their questions to the layout
    // managers are answered from the edited text.
    void addObserver(TextStorageObserver *observer);
    void removeObserver(TextStorageObserver *observer);
    const QList<TextStorageObserver *> &observers() const { return m_observers; }

    void beginEditing() override;
    void endEditing() override;

    // What the pending (or currently processed) edit changed.
    unsigned editedMask() const { return m_mask; }
    Range editedRange() const { return m_editedRange; }
    int changeInLength() const { return m_delta; }
    bool isProcessingEditing() const { return m_processing; }

protected:
    void willEdit(Range range) override;
    void edited(unsigned editMask, Range newRange, int changeInLength) override;

private:
    void processEditing();

    TextStorageDelegate *m_delegate = nullptr;
    TextStorageRecorder *m_recorder = nullptr;
    // What the change being made replaces, while a recorder is set.
    AttributedString m_replaced;
    QList<LayoutManager *> m_layoutManagers;
    QList<TextStorageObserver *> m_observers;
    unsigned m_mask = 0;
    Range m_editedRange{Range::NotFound, 0};
    int m_delta = 0;
    bool m_processing = false;
};
