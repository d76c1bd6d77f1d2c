#include "app/toolbar/ReglagesObjet.h"

#include "app/editor/Editeur.h"

#include <QVBoxLayout>

ReglagesObjet::ReglagesObjet(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesObjet"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
}
