// Draws the demo skin's artwork into PNG files: the rounded background with its panels and
// the four states of every button. Run once; the PNGs are committed next to skin.json.
//
//   generate-demo-artwork OUTPUT_FOLDER

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Caption colour of the non-primary buttons and the colour of every enabled icon glyph.
const QColor kInk(0xE8, 0xEE, 0xF8);
const QColor kAccent(0x2E, 0xA0, 0xF0);
const QColor kGold(0xF2, 0xB8, 0x4B);

// Sizes are in pixels so the text matches the image dimensions, and the second family is a
// fallback when the first is not installed.
QFont Font(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Every image starts fully transparent, so whatever is not painted stays see-through in the PNG
// and the rounded edges blend with what lies behind them.
QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Panel(QPainter& p, const QRectF& area, qreal radius = 8) {
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    p.fillPath(path, QColor(0x0B, 0x13, 0x22, 200));
    p.setPen(QPen(QColor(0x3A, 0x55, 0x7A, 160), 1));
    p.drawPath(path);
}

// The window body sits 6 px in from the 760 by 460 canvas, which leaves a margin for the shadow
// drawn first.
QImage Background() {
    QImage image = Canvas(760, 460);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow, so the rounded edge fades into the desktop.
    for (int i = 6; i > 0; --i) {
        QPainterPath shadow;
        // Six rings of alpha 10 are stacked, widest first. At i = 6 the ring is (0, 2, 760, 458)
        // with radius 24, and at i = 1 it is (5, 7, 750, 448) with radius 19, so the shadow
        // darkens towards the body and sits 2 px below it.
        shadow.addRoundedRect(QRectF(6 - i, 8 - i, 748 + 2 * i, 446 + 2 * i), 18 + i, 18 + i);
        p.fillPath(shadow, QColor(0, 0, 0, 10));
    }
    QPainterPath body;
    body.addRoundedRect(QRectF(6, 6, 748, 446), 16, 16);
    QLinearGradient sky(0, 6, 0, 452);
    sky.setColorAt(0, QColor(0x14, 0x22, 0x3C));
    sky.setColorAt(1, QColor(0x07, 0x0C, 0x18));
    p.fillPath(body, sky);

    // The banner: night sky, a moon and two mountain ranges.
    p.save();
    QPainterPath banner;
    banner.addRoundedRect(QRectF(20, 56, 450, 200), 10, 10);
    // The clip keeps the sky, moon and hills inside the banner's rounded corners, and the save and
    // restore around it let the panels be drawn unclipped.
    p.setClipPath(banner);
    QLinearGradient dusk(0, 56, 0, 256);
    dusk.setColorAt(0, QColor(0x1D, 0x3B, 0x6E));
    dusk.setColorAt(1, QColor(0x6A, 0x3C, 0x6E));
    p.fillRect(QRectF(20, 56, 450, 200), dusk);
    // Stops at 0.35 and 0.36 of radius 60 give a sharp disc about 21 px across its radius, with a
    // faint halo fading out to 60 px.
    QRadialGradient moon(390, 100, 60);
    moon.setColorAt(0, QColor(0xFF, 0xF3, 0xD6, 255));
    moon.setColorAt(0.35, QColor(0xFF, 0xE7, 0xB0, 230));
    moon.setColorAt(0.36, QColor(0xFF, 0xE7, 0xB0, 70));
    moon.setColorAt(1, QColor(0xFF, 0xE7, 0xB0, 0));
    p.fillRect(QRectF(330, 40, 120, 120), moon);
    // Each range is a polyline sampled every 10 px from x 20 to 470. Its offset from the base is
    // the amplitude times two sines whose weights add to 1, and the shape is closed down to the
    // banner bottom at 256.
    auto range = [&p](qreal base, qreal amplitude, qreal phase, QColor colour) {
        QPainterPath hills(QPointF(20, 256));
        for (int x = 20; x <= 470; x += 10) {
            const qreal y = base - amplitude * (0.6 * std::sin((x + phase) / 37.0) +
                                                0.4 * std::sin((x + phase) / 13.0));
            hills.lineTo(x, y);
        }
        hills.lineTo(470, 256);
        hills.closeSubpath();
        p.fillPath(hills, colour);
    };
    // The far range stays within y 172 to 228, and the near one, drawn second so it covers the
    // first, stays within 210 to 246.
    range(200, 28, 0, QColor(0x2A, 0x24, 0x4F));
    range(228, 18, 90, QColor(0x14, 0x16, 0x2E));
    p.setFont(Font(34, true));
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(40, 76, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, "TARNWICK");
    p.setFont(Font(15));
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(QRectF(42, 124, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("新区「星河」今晚八点开启"));
    p.restore();

    Panel(p, QRectF(20, 266, 450, 130));
    Panel(p, QRectF(490, 56, 250, 190));
    // The two inputs.
    for (int top : {256, 296}) {
        QPainterPath field;
        field.addRoundedRect(QRectF(490, top, 250, 32), 6, 6);
        p.fillPath(field, QColor(0x0F, 0x1A, 0x2E, 235));
        p.setPen(QPen(QColor(0x3A, 0x55, 0x7A), 1));
        p.drawPath(field);
    }
    // Progress captions.
    p.setFont(Font(12));
    p.setPen(QColor(0xA8, 0xB6, 0xCC));
    p.drawText(QRectF(20, 404, 70, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("当前文件"));
    p.drawText(QRectF(20, 418, 70, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("全部进度"));
    return image;
}

// Each state is paired with the suffix used in its file name, such as start_hot.png, and images
// are written in this order.
enum class TState { Normal, Hot, Down, Disabled };
const std::pair<TState, const char*> kStates[] = {{TState::Normal, "normal"},
                                                  {TState::Hot, "hot"},
                                                  {TState::Down, "down"},
                                                  {TState::Disabled, "disabled"}};

// A pill-shaped text button.
QImage TextButton(int width, int height, const QString& caption, TState state, bool primary) {
    QImage image = Canvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top = primary ? QColor(0xF7, 0xC2, 0x5A) : QColor(0x2B, 0x4A, 0x78);
    QColor bottom = primary ? QColor(0xE0, 0x8E, 0x2B) : QColor(0x1D, 0x33, 0x57);
    QColor text = primary ? QColor(0x3A, 0x1E, 0x05) : kInk;
    // Hot and Down lighten or darken the base colours, while Disabled replaces both colours and
    // the text colour with fixed greys.
    if (state == TState::Hot) {
        top = top.lighter(115);
        bottom = bottom.lighter(115);
    } else if (state == TState::Down) {
        top = top.darker(115);
        bottom = bottom.darker(110);
    } else if (state == TState::Disabled) {
        top = QColor(0x4A, 0x50, 0x5C);
        bottom = QColor(0x3A, 0x3F, 0x48);
        text = QColor(0x9A, 0xA0, 0xAA);
    }
    // A pressed button's pill and caption move 1 px down.
    const qreal shift = state == TState::Down ? 1 : 0;
    QPainterPath pill;
    // The pill is inset 1 px and made 3 px shorter to leave room for the shift, and its radius of
    // half the height gives round ends. At 250 by 50 this is (1, 1, 248, 47) with radius 23.5, and
    // when pressed it ends at y 49.
    pill.addRoundedRect(QRectF(1, 1 + shift, width - 2, height - 3), (height - 3) / 2.0,
                        (height - 3) / 2.0);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(pill, fill);
    p.setPen(QPen(QColor(255, 255, 255, state == TState::Disabled ? 20 : 60), 1));
    p.drawPath(pill);
    p.setFont(Font(primary ? 20 : 13, primary));
    p.setPen(text);
    p.drawText(QRectF(0, shift, width, height - 2), Qt::AlignCenter, caption);
    return image;
}

// A small square icon button for the title bar.
QImage IconButton(const std::function<void(QPainter&, QColor)>& glyph, TState state, bool danger) {
    // Normal and Disabled icons are only the glyph on transparency. Hot and Down add a rounded
    // face, which is red for danger buttons.
    QImage image = Canvas(28, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (state == TState::Hot || state == TState::Down) {
        QPainterPath face;
        face.addRoundedRect(QRectF(0, 0, 28, 24), 5, 5);
        QColor colour = danger ? QColor(0xD9, 0x3B, 0x3B) : QColor(0x2B, 0x4A, 0x78);
        p.fillPath(face, state == TState::Down ? colour.darker(120) : colour);
    }
    glyph(p, state == TState::Disabled ? QColor(0x6A, 0x70, 0x7A) : kInk);
    return image;
}

// Reports each file on standard output and returns whether it was saved, so main can carry on
// after a failure.
bool Save(const QImage& image, const QString& folder, const QString& name) {
    const bool saved = image.save(folder + "/" + name);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(name));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // The application object is created first, since font handling needs it even when drawing into
    // images.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: generate-demo-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // ok collects each result with &=, which never skips a call, so all 25 images are attempted
    // and a failure only changes the exit code.
    bool ok = Save(Background(), folder, "background.png");

    const struct {
        const char* Name;
        const char* Caption;
        int Width, Height;
        bool Primary;
    } textButtons[] = {{"start", "开始游戏", 250, 50, true},
                       {"register", "注册账号", 120, 28, false},
                       {"changepass", "修改密码", 120, 28, false}};
    // Three buttons times four states give 12 files, named like register_down.png.
    for (const auto& button : textButtons)
        for (auto [state, suffix] : kStates)
            ok &= Save(TextButton(button.Width, button.Height, QString::fromUtf8(button.Caption),
                                  state, button.Primary),
                       folder, QString("%1_%2.png").arg(button.Name, suffix));

    const auto minimise = [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 12.5), QPointF(19, 12.5));
    };
    const auto close = [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 7.5), QPointF(18.5, 16.5));
        p.drawLine(QPointF(18.5, 7.5), QPointF(9.5, 16.5));
    };
    // A ring of radius 3.2 plus eight spokes at 45 degree steps, running from radius 5.5 to 7.5
    // around (14, 12).
    const auto settings = [](QPainter& p, QColor c) {
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(14, 12), 3.2, 3.2);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(14 + 5.5 * std::cos(a), 12 + 5.5 * std::sin(a)),
                       QPointF(14 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a)));
        }
    };
    const struct {
        const char* Name;
        std::function<void(QPainter&, QColor)> Glyph;
        bool Danger;
    } icons[] = {
        {"minimise", minimise, false}, {"close", close, true}, {"settings", settings, false}};
    for (const auto& icon : icons)
        for (auto [state, suffix] : kStates)
            ok &= Save(IconButton(icon.Glyph, state, icon.Danger), folder,
                       QString("%1_%2.png").arg(icon.Name, suffix));
    return ok ? 0 : 1;
}
