#include "app/toolbar/ReglagesTableau.h"

#include "app/editor/Editeur.h"

#include <QVBoxLayout>

ReglagesTableau::ReglagesTableau(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesTableau"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
}
