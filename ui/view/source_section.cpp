#include "view/source_section.h"

#include "kit/kit_button.h"
#include "view/dest_row.h"
#include "view/section_label.h"
#include "view/source_zone.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere::ui {

SourceSection::SourceSection(HomePageState& state, QWidget* parent)
    : QWidget(parent), m_zone(new SourceZone(state, this)), m_destRow(new DestRow(state, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionLabel(QStringLiteral("Source folder"), this));
    // The zone keeps a focus margin around its box: its edges line up with the rest.
    layout->addSpacing(6 - KitButton::focusMargin);
    // The zone keeps its focus ring outside its box: let the box itself line up with the edges.
    auto* zoneRow = new QHBoxLayout;
    zoneRow->setContentsMargins(-KitButton::focusMargin, 0, -KitButton::focusMargin, 0);
    zoneRow->addWidget(m_zone);
    layout->addLayout(zoneRow);
    layout->addSpacing(14 - KitButton::focusMargin);
    layout->addWidget(new SectionLabel(QStringLiteral("Destination"), this));
    layout->addSpacing(6);
    layout->addWidget(m_destRow);
}

void SourceSection::render()
{
    m_zone->render();
    m_destRow->render();
}

} // namespace quillmere::ui
