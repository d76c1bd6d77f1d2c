#pragma once
// The editor's in-place editing of a header or footer: a ZoneMarge laid over the header or footer
// band of the sheet the user double-clicked, filled with that header's or footer's text. Every
// change is written through to the manuscript at once; Escape or a click elsewhere closes it. At
// most one is open.
//
//   EditionMarge marges(&feuilles);
//   QObject::connect(&feuilles, &VueFeuilles::surDoubleClicMarge, &marges, &EditionMarge::editerMarge);
//
// Typing in the open editor is undone on the manuscript's undo manager ("Frappe"), as in the
// columns; those steps go when the editor closes, and what the editing changed becomes one
// step "En-tête et pied de page".

#include "app/layout/ZoneMarge.h"
#include "platform/text/Attributes.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class VueFeuilles;

class EditionMarge : public QObject {
    Q_OBJECT
public:
    // feuilles is held weakly.
    explicit EditionMarge(VueFeuilles *feuilles, QObject *parent = nullptr);
    ~EditionMarge() override;

    // The open in-place editor (null when none).
    ZoneMarge *margeEnCours() const { return m_marge.data(); }
    // Opens the editor over the header band (bas false) or footer band (bas true) of sheet page;
    // an index past the last sheet does nothing. Any open editor is closed first.
    void editerMarge(int page, bool bas);
    // Closes the open editor, if any: the sheet draws its header and footer again, and what the
    // editing changed is one undo step "En-tête et pied de page".
    void fermerMarge();
    static QString actionEntetePied();  // "En-tête et pied de page"
    // While an editor is open, puts a page-number field ("PAGE", or "NUMPAGES" when nombrePages)
    // in place of its selection, through its undoable change; nothing when none is open.
    void insererChamp(bool nombrePages);

    // Typing attributes of an empty header or footer: Calibri 9 pt, grey ink, centred.
    static Attributes attributsMarge();
    // The frame of a band in the coordinates of a sheet of this size and format (see editerMarge).
    static QRectF cadreBande(const class FormatPage &format, double hauteurFeuille, bool bas);

private:
    QPointer<VueFeuilles> m_feuilles;
    QPointer<ZoneMarge> m_marge;
    // What the open editor edits (a first-page variant or not, the footer or the header) and
    // the text it had when it opened.
    bool m_premiere = false;
    bool m_bas = false;
    std::optional<AttributedString> m_avant;
};
