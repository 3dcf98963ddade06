// Draws the card maker's default card background: an evening sky over hills, with a station's
// lattice mast sending out its signal. Everything comes from this program, so the picture is the
// project's own and can be made again:
//
//   cmake --build build --target card_background
//   QT_QPA_PLATFORM=offscreen build/bin/card_background resources/image/gambar.jpg
//
// The card puts the callsign and the name top left and the data box under them, so the left half
// stays dark and calm and the mast stands on the right.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <cstdio>

namespace {

constexpr int width = 800;
constexpr int height = 450;
constexpr int jpeg_quality = 88;

void sky(QPainter& painter) {
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0.0, QColor(8, 18, 38));
    gradient.setColorAt(0.55, QColor(18, 46, 72));
    gradient.setColorAt(0.8, QColor(64, 58, 78));
    gradient.setColorAt(1.0, QColor(30, 26, 40));
    painter.fillRect(0, 0, width, height, gradient);

    // The last light of the day behind the hills on the right.
    QRadialGradient glow(QPointF(610, 360), 330);
    glow.setColorAt(0.0, QColor(255, 150, 70, 150));
    glow.setColorAt(0.35, QColor(220, 90, 60, 70));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(0, 0, width, height, glow);
}

void stars(QPainter& painter) {
    // A fixed seed: the same picture every time.
    QRandomGenerator random(81);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 140; ++i) {
        const qreal x = random.bounded(width);
        const qreal y = random.bounded(230.0) * random.bounded(1.0);
        const int alpha = 60 + int(random.bounded(150));
        const qreal size = 0.6 + random.bounded(1.1);
        painter.setBrush(QColor(230, 236, 255, alpha));
        painter.drawEllipse(QPointF(x, y), size, size);
    }
}

// A range of hills: a smooth ridge from sums of waves, filled down to the bottom edge.
void hills(QPainter& painter, qreal base, qreal amplitude, qreal phase, const QColor& color) {
    QPainterPath ridge(QPointF(0, height));
    for (int x = 0; x <= width; x += 4) {
        const qreal t = x / qreal(width);
        const qreal y = base - amplitude * (0.55 * qSin(t * 5.1 + phase) + 0.3 * qSin(t * 11.3 + 2 * phase) +
                                            0.15 * qSin(t * 23.0 + 3 * phase));
        ridge.lineTo(x, y);
    }
    ridge.lineTo(width, height);
    ridge.closeSubpath();
    painter.fillPath(ridge, color);
}

// A lattice mast with a beam antenna on top, standing on the nearest hill.
QPointF mast(QPainter& painter) {
    const QPointF foot(655, 392);
    const qreal tall = 250;
    const qreal top_y = foot.y() - tall;
    const QColor steel(10, 14, 24);
    QPen pen(steel, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal half_foot = 22;
    const qreal half_top = 4;
    const QPointF left_foot(foot.x() - half_foot, foot.y());
    const QPointF right_foot(foot.x() + half_foot, foot.y());
    const QPointF left_top(foot.x() - half_top, top_y);
    const QPointF right_top(foot.x() + half_top, top_y);
    painter.drawLine(left_foot, left_top);
    painter.drawLine(right_foot, right_top);
    // The lattice: rungs and crossed braces, closer together towards the top.
    pen.setWidthF(1.2);
    painter.setPen(pen);
    const int sections = 9;
    auto edge = [&](qreal t, bool right) {
        const QPointF bottom = right ? right_foot : left_foot;
        const QPointF top = right ? right_top : left_top;
        return bottom + (top - bottom) * t;
    };
    for (int i = 0; i < sections; ++i) {
        const qreal t0 = i / qreal(sections);
        const qreal t1 = (i + 1) / qreal(sections);
        painter.drawLine(edge(t0, false), edge(t0, true));
        painter.drawLine(edge(t0, false), edge(t1, true));
        painter.drawLine(edge(t0, true), edge(t1, false));
    }
    // The boom with its elements, and the mast pipe above the tower.
    pen.setWidthF(2.0);
    painter.setPen(pen);
    const QPointF pipe_top(foot.x(), top_y - 22);
    painter.drawLine(QPointF(foot.x(), top_y), pipe_top);
    const qreal boom = 70;
    painter.drawLine(pipe_top - QPointF(boom / 2, -4), pipe_top + QPointF(boom / 2, -4));
    const qreal elements[] = {18, 16, 14, 13, 12};
    for (int i = 0; i < 5; ++i) {
        const qreal x = pipe_top.x() - boom / 2 + i * boom / 4;
        const qreal y = pipe_top.y() + 4 - i * 2;
        painter.drawLine(QPointF(x, y - elements[i]), QPointF(x, y + elements[i]));
    }
    return pipe_top;
}

// The signal: rings of light around the antenna, fading outwards.
void signal(QPainter& painter, const QPointF& from) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 6; ++i) {
        const qreal radius = 26.0 * i;
        QPen pen(QColor(120, 220, 255, std::max(20, 150 - i * 22)), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF ring(from.x() - radius, from.y() - radius, 2 * radius, 2 * radius);
        // Upwards and to the sides, not into the hill.
        painter.drawArc(ring, 25 * 16, 130 * 16);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: card_background OUTPUT.jpg\n");
        return 2;
    }
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    sky(painter);
    stars(painter);
    hills(painter, 345, 26, 0.8, QColor(34, 30, 52));
    hills(painter, 380, 20, 2.4, QColor(22, 22, 38));
    const QPointF antenna = mast(painter);
    signal(painter, antenna);
    hills(painter, 418, 12, 4.1, QColor(12, 14, 24));
    // A red and white line along the bottom edge.
    painter.fillRect(0, height - 8, width, 4, QColor(206, 17, 38));
    painter.fillRect(0, height - 4, width, 4, QColor(236, 236, 236));
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "JPEG", jpeg_quality)) {
        std::fprintf(stderr, "card_background: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
