#include "view/filter_box.h"

#include "controller/home_page_state.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/icon_button.h"
#include "view/view_text.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace quillmere::ui {

FilterBox::FilterBox(HomePageState& state, QWidget* parent)
    : RoundedBox(6.0, Palette::surface, Palette::border, parent),
      m_state(state),
      m_field(new QLineEdit(this)),
      m_clear(new IconButton(Icons::close, 14.0, QStringLiteral("Clear filter"), [&state] { state.clearFilter(); }, this))
{
    setObjectName(QStringLiteral("filterBox"));
    m_field->setObjectName(QStringLiteral("filterField"));
    m_clear->setObjectName(QStringLiteral("clearFilter"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(hint);
    m_field->setFont(Fonts::inter(12.0, 400));
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setContentsMargins(0, 0, 0, 0);
    m_field->setAcceptDrops(false);
    m_field->setAccessibleName(QStringLiteral("Filter files by name"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, Palette::color(Palette::textPrimary));
    palette.setColor(QPalette::PlaceholderText, Palette::color(Palette::textMuted));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setFilterQuery(text); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(viewtext::icon(Icons::search, 16.0, Palette::textMuted, this));
    layout->addSpacing(7);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(140);
    render();
}

void FilterBox::render()
{
    const QString& query = m_state.filterQuery();
    if (m_field->text() != query) {
        m_field->setText(query);
    }
    m_clear->setVisible(!query.isEmpty());
}

} // namespace quillmere::ui
