#pragma once
// A manuscript laid out on sheets and shown on them: the live document (Manuscrit), its
// pagination (Paginateur) and its page scene (VueFeuilles), made and destroyed together in that
// order. The Editeur of a document window holds one; so do the template thumbnails, the PDF tool
// and the page tests, which need no editor.
//
//   Composition c;
//   c.charger(document);                    // loaded and laid out at once
//   const QByteArray pdf = Sortie::pdf(c.feuilles);

#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"

class Composition {
public:
    Manuscrit manuscrit;
    Paginateur paginateur{manuscrit};
    VueFeuilles feuilles{paginateur};

    // Loads a whole document and lays it out at once (the window lays out lazily instead).
    void charger(const DocumentTexte &document)
    {
        manuscrit.charger(document);
        paginateur.terminer();
    }
};
