#include "view/source_section.h"

#include "kit/kit_button.h"
#include "view/dest_row.h"
#include "view/section_label.h"
#include "view/source_zone.h"

#include <QVBoxLayout>

namespace quillmere::ui {

SourceSection::SourceSection(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_zone(new SourceZone(state, this))
    , m_destRow(new DestRow(state, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The work area's edge runs through the kit controls' focus margins: plain widgets step in
    // by that margin so every drawn edge lines up.
    const int inset = KitButton::focusMargin;
    auto* sourceLabel = new SectionLabel(tr("Source folder"), this);
    auto* destLabel = new SectionLabel(tr("Destination"), this);
    sourceLabel->setContentsMargins(inset, 0, 0, 0);
    destLabel->setContentsMargins(inset, 0, 0, 0);
    m_destRow->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(sourceLabel);
    // The zone keeps a focus margin around its box: its edges line up with the rest.
    layout->addSpacing(6 - KitButton::focusMargin);
    layout->addWidget(m_zone);
    layout->addSpacing(14 - KitButton::focusMargin);
    layout->addWidget(destLabel);
    layout->addSpacing(6);
    layout->addWidget(m_destRow);
}

void SourceSection::render()
{
    m_zone->render();
    m_destRow->render();
}

} // namespace quillmere::ui
