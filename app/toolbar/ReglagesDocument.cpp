#include "app/toolbar/ReglagesDocument.h"

#include "app/editor/Editeur.h"

#include <QVBoxLayout>

ReglagesDocument::ReglagesDocument(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesDocument"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
}
