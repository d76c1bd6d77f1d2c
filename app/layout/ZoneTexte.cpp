#include "app/layout/ZoneTexte.h"

#include "app/layout/Paginateur.h"

ZoneTexte::ZoneTexte(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent)
    : TextView(group, std::move(container), parent)
{
    setEditable(true);
    setSelectable(true);
    setAllowsUndo(true);
    setInsertionPointColor(QColor::fromRgbF(0.1, 0.1, 0.1, 1));
}

ZoneTexte::~ZoneTexte() = default;

ZoneTexteDelegue *ZoneTexte::delegueZone() const
{
    return dynamic_cast<ZoneTexteDelegue *>(m_delegue.data());
}

void ZoneTexte::setDelegueZone(QObject *delegue)
{
    m_delegue = delegue;
}

Paginateur *ZoneTexte::paginateur() const
{
    return m_paginateur.data();
}

void ZoneTexte::setPaginateur(Paginateur *p)
{
    m_paginateur = p;
}

bool ZoneTexte::isAutomaticQuoteSubstitutionEnabled() const
{
    if (ZoneTexteDelegue *d = delegueZone(); d && d->typographieFrancaise())
        return false;
    return m_guillemetsAuto;
}

void ZoneTexte::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (Paginateur *p = paginateur())
        p->selectionnerObjet(std::nullopt);
    TextView::mousePressEvent(event);
}
