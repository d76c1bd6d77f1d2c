// Exchanges of a page column with other programs: what a copy offers, what a paste takes, and
// what a drop inserts. The formats other than plain text and the app's own are the delegate's
// (the editor knows the document's styles and lists).

#include "app/layout/ZoneTexte.h"

#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/UndoManager.h"

#include <QCoreApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

QString ZoneTexte::actionDeposer() { return QCoreApplication::translate("ZoneTexte", "Déposer"); }

namespace {

// The caret stands at the start of a paragraph.
bool auDebutDeParagraphe(const TextStorage *t, int position)
{
    return !t || position <= 0 || position > t->length()
           || AttributedString::isParagraphSeparator(t->string().at(position - 1));
}

// Data that a drop can bring in.
bool deposable(const QMimeData *d)
{
    return d && (d->hasUrls() || d->hasImage() || d->hasHtml() || d->hasText());
}

} // namespace

QMimeData *ZoneTexte::mimeDataForRange(Range range) const
{
    QMimeData *data = TextView::mimeDataForRange(range);
    if (ZoneTexteDelegue *d = delegueZone(); d && textStorage())
        d->completerCopie(data, textStorage()->attributedSubstring(range));
    return data;
}

std::optional<AttributedString> ZoneTexte::attributedTextFromMimeData(const QMimeData *data) const
{
    if (!data)
        return std::nullopt;
    if (!data->hasFormat(PrivateMimeType)) {
        if (ZoneTexteDelegue *d = delegueZone()) {
            const int position = selectedRange().location;
            if (auto texte = d->contenuExterieur(data, typingAttributes(), textContainer()->size(),
                                                 auDebutDeParagraphe(textStorage(), position)))
                return texte;
        }
    }
    return TextView::attributedTextFromMimeData(data);
}

void ZoneTexte::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(isEditable() && deposable(event->mimeData()));
    if (event->isAccepted())
        event->acceptProposedAction();
}

void ZoneTexte::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!isEditable() || !deposable(event->mimeData())) {
        event->ignore();
        return;
    }
    // The caret shows where the drop lands.
    setSelectedRange(Range(characterIndexForPoint(event->pos()), 0));
    event->acceptProposedAction();
}

void ZoneTexte::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *donnees = event->mimeData();
    if (!isEditable() || !deposable(donnees)) {
        event->ignore();
        return;
    }
    setSelectedRange(Range(characterIndexForPoint(event->pos()), 0));
    makeFirstResponder();
    bool pris = false;
    if (ZoneTexteDelegue *d = delegueZone())
        pris = d->deposer(donnees, textContainer()->size());
    if (!pris) {
        if (auto texte = TextView::attributedTextFromMimeData(donnees)) {
            insertAttributedText(*texte, actionDeposer());
            pris = true;
        }
    }
    if (pris)
        event->acceptProposedAction();
    else
        event->ignore();
}
