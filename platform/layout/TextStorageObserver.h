#pragma once
// What a text storage tells those laid out from it: its layout managers, and the page layout
// that follows their work. A storage knows its observers only through this interface.
//
//   struct Pages : TextStorageObserver {
//       void observedTextStorageChanged(TextStorage *) override {}
//       void textStorageEdited(TextStorage *, unsigned mask, Range edited, int delta) override { … }
//   };
//   storage.addObserver(&pages);   // hears every processed edit, after the layout managers

#include "platform/text/Range.h"

class TextStorage;

class TextStorageObserver {
public:
    virtual ~TextStorageObserver() = default;
    // The storage it now hears from: given when it is added to one, null when it is removed
    // or when the storage goes away.
    virtual void observedTextStorageChanged(TextStorage *storage) = 0;
    // One processed edit (after the storage's delegate fixed attributes): the edit mask
    // (MutableAttributedString::EditedCharacters, EditedAttributes), the edited range in the
    // new text and the change in length.
    virtual void textStorageEdited(TextStorage *storage, unsigned editMask, Range editedRange, int changeInLength) = 0;
};
