#pragma once
// A document window's file, read from a .docx package whose body is texte (the window tests
// start from what a user opens).
#include "Word/ecrivain/EcrivainDocx.h"
#include "app/shell/DocumentTexteFichier.h"

#include <QTemporaryDir>
#include <atomic>
#include <memory>

inline std::unique_ptr<DocumentTexteFichier> documentLu(const QString &texte)
{
    DocumentTexte d;
    d.corps = AttributedString(texte);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("d.docx"));
    EcrivainDocx::ecrireFichier(d, chemin);
    auto f = std::make_unique<DocumentTexteFichier>();
    std::atomic_bool non{false};
    f->read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false}, non);
    return f;
}
