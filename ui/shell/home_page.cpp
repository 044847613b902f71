#include "shell/home_page.h"

#include "shell/header_bar.h"
#include "theme/palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quillmere::ui {

HomePage::HomePage(std::optional<QString> initialSource, QWidget* parent)
    : QWidget(parent),
      m_initialSource(std::move(initialSource)),
      m_layout(new QVBoxLayout(this)),
      m_header(new HeaderBar(this)),
      m_body(new QWidget(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_body, 1);
}

void HomePage::setBody(QWidget* body)
{
    if (body == nullptr || body == m_body) {
        return;
    }
    m_layout->replaceWidget(m_body, body);
    m_layout->setStretchFactor(body, 1);
    delete m_body;
    m_body = body;
    m_body->setParent(this);
    m_body->show();
}

void HomePage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter(this).fillRect(rect(), Palette::color(Palette::background));
}

} // namespace quillmere::ui
