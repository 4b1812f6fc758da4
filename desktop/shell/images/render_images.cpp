// Draws the program's pictures into PNG files (run with the folder to write
// into): the splash picture, the indicator lights, the output types and the
// small buttons. The PNG files are kept in the source tree and compiled in as
// Qt resources; run this again after changing a picture.
//
//   QT_QPA_PLATFORM=offscreen render_images desktop/shell/images

#include <QDir>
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
#include <numbers>

namespace {

using TDraw = std::function<void(QPainter&, const QSize&)>;

// opaque: a picture without transparency, which decodes faster.
bool Render(const QString& folder, const QString& name, QSize size, const TDraw& draw,
            bool opaque = false) {
  // Opaque pictures use RGB32 on a white ground; the rest use premultiplied ARGB on a transparent
  // ground, so round shapes keep clear corners.
  QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::white : Qt::transparent);
  {
    // The painter lives in its own block so it ends, finishing its drawing, before the image is
    // saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The drawer gets the image size, but only the splash, the lights and the round signs use it;
    // the output icons draw at fixed coordinates.
    draw(painter, size);
  }
  const QString path = QDir(folder).filePath(name + ".png");
  // A failed save is reported on stderr and returned, so main goes on with the other pictures and
  // still fails at the end.
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

void DrawSplash(QPainter& p, const QSize& size) {
  const QRectF all(QPointF(0, 0), size);
  // A vertical gradient runs from dark blue at the top to light blue at the bottom.
  QLinearGradient sky(all.topLeft(), all.bottomLeft());
  sky.setColorAt(0, QColor(22, 78, 146));
  sky.setColorAt(1, QColor(128, 186, 236));
  p.fillRect(all, sky);

  // The sun with its rays.
  const QPointF sun(size.width() - 92.0, 78.0);
  // The sun stands 92 pixels from the right edge and 78 from the top, so at the splash width of
  // 480 its centre is (388, 78).
  p.setPen(QPen(QColor(255, 214, 80), 5, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    // Twelve rays 30 degrees apart run from radius 44 to 62; for i = 3, a is a quarter turn and
    // the ray goes straight down from (388, 122) to (388, 140).
    const double a = i * std::numbers::pi / 6;
    p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 44,
               sun + QPointF(std::cos(a), std::sin(a)) * 62);
  }
  // The glow's radius of 38 is a little larger than the disc's 36, so the disc's edge lands just
  // short of the outer colour.
  QRadialGradient glow(sun, 38);
  glow.setColorAt(0, QColor(255, 244, 170));
  glow.setColorAt(1, QColor(255, 196, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(sun, 36, 36);

  // A photovoltaic panel in perspective.
  QPolygonF panel;
  // Corners run bottom left, top left, top right, bottom right: the top edge (148 wide) is shorter
  // than the bottom (182), which gives the perspective.
  panel << QPointF(40, 250) << QPointF(120, 168) << QPointF(268, 168) << QPointF(222, 250);
  p.setBrush(QColor(14, 38, 86));
  p.setPen(QPen(QColor(200, 210, 230), 2));
  p.drawPolygon(panel);
  p.setPen(QPen(QColor(90, 130, 200), 1.2));
  for (int i = 1; i < 4; ++i) {
    // Three cell lines join matching points on the left and right edges; at t = 0.5 these are (80,
    // 209) and (245, 209), a level line.
    const double t = i / 4.0;
    p.drawLine(panel[0] + (panel[1] - panel[0]) * t, panel[3] + (panel[2] - panel[3]) * t);
  }
  for (int i = 1; i < 6; ++i) {
    // Five lines join matching points on the bottom and top edges, splitting the panel into six
    // columns.
    const double t = i / 6.0;
    p.drawLine(panel[0] + (panel[3] - panel[0]) * t, panel[1] + (panel[2] - panel[1]) * t);
  }
  p.setPen(QPen(QColor(200, 210, 230), 4, Qt::SolidLine, Qt::RoundCap));
  // A post below the panel's bottom edge.
  p.drawLine(QPointF(150, 250), QPointF(150, 272));

  // An arrow from the panel to a load: surplus goes where it is useful.
  p.setPen(QPen(QColor(255, 150, 30), 6, Qt::SolidLine, Qt::RoundCap));
  // The shaft stops at 330 while the head's base is at 326, so shaft and head overlap with no gap.
  p.drawLine(QPointF(250, 226), QPointF(330, 226));
  QPolygonF head;
  head << QPointF(344, 226) << QPointF(326, 214) << QPointF(326, 238);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 150, 30));
  p.drawPolygon(head);
  p.setBrush(QColor(240, 240, 245));
  p.setPen(QPen(QColor(60, 60, 70), 2));
  // The load is a 64 by 60 rounded box from x 352 to 416, just right of the arrow tip at 344.
  p.drawRoundedRect(QRectF(352, 196, 64, 60), 8, 8);
  p.setPen(QPen(QColor(200, 40, 30), 3));
  for (int i = 0; i < 3; ++i) {
    // Three heat waves at x 366, 384 and 402, each an S curve rising from y 246 to 208 inside the
    // box.
    const double x = 366 + i * 18;
    QPainterPath wave;
    wave.moveTo(x, 246);
    wave.cubicTo(x - 8, 232, x + 8, 222, x, 208);
    // Without clearing the brush, the open curve would be filled with the box's light grey.
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }

  QFont title("DejaVu Sans", 34, QFont::Bold);
  p.setFont(title);
  p.setPen(Qt::white);
  // Text positions here are baselines, so the title's letters rise above y 78.
  p.drawText(QPointF(34, 78), "Surpiodesk");
  QFont accent("DejaVu Sans", 24, QFont::Bold);
  p.setFont(accent);
  p.setPen(QColor(255, 180, 60));
  p.drawText(QPointF(36, 116), "Tesk");
  QFont note("DejaVu Sans", 11);
  p.setFont(note);
  p.setPen(QColor(235, 242, 252));
  p.drawText(QPointF(38, 144), "Surplus power controller configuration");
}

void DrawLed(QPainter& p, const QSize& size, QColor light, QColor dark) {
  // The 1.5 inset keeps the 1 pixel outline inside the image; at 16 by 16 the box is 13 by 13
  // around (8, 8).
  const QRectF box = QRectF(QPointF(0, 0), size).adjusted(1.5, 1.5, -1.5, -1.5);
  // The light centre sits at (6, 6) with a radius of about 8.1, so the upper left is brightest.
  QRadialGradient body(box.center() - QPointF(2, 2), box.width() / 1.6);
  body.setColorAt(0, light);
  body.setColorAt(1, dark);
  p.setBrush(body);
  p.setPen(QPen(QColor(40, 40, 40, 200), 1));
  p.drawEllipse(box);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  // A small half-transparent white spot near the upper left gives the light its shine.
  p.drawEllipse(QRectF(box.left() + 3.5, box.top() + 2.5, 4.5, 3.5));
}

void DrawFrameBox(QPainter& p, const QRectF& box) {
  p.setBrush(QColor(250, 250, 250));
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.drawRoundedRect(box, 3, 3);
}

void DrawRelay(QPainter& p, const QSize&) {
  // Each 32 by 32 output icon starts from this 29 by 29 rounded box, inset by 1.5.
  DrawFrameBox(p, QRectF(1.5, 1.5, 29, 29));
  p.setPen(QPen(QColor(30, 30, 30), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(5, 11, 8, 10));  // the coil
  p.drawLine(QPointF(9, 5), QPointF(9, 11));
  p.drawLine(QPointF(9, 21), QPointF(9, 27));
  p.drawLine(QPointF(22, 5), QPointF(22, 11));  // the contact
  p.drawLine(QPointF(22, 11), QPointF(27, 20));
  p.drawLine(QPointF(22, 21), QPointF(22, 27));
  p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DashLine));
  // The dashed line links the coil to the contact.
  p.drawLine(QPointF(13, 16), QPointF(24, 16));
}

void DrawSsr(QPainter& p, const QSize&) {
  DrawFrameBox(p, QRectF(1.5, 1.5, 29, 29));
  p.setBrush(QColor(40, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(5, 8, 22, 16), 2, 2);
  QFont font("DejaVu Sans", 7, QFont::Bold);
  p.setFont(font);
  p.setPen(Qt::white);
  // The label is centred in the same rectangle as the blue block.
  p.drawText(QRectF(5, 8, 22, 16), Qt::AlignCenter, "SSR");
}

void DrawTriac(QPainter& p, const QSize&) {
  DrawFrameBox(p, QRectF(1.5, 1.5, 29, 29));
  p.setPen(QPen(QColor(30, 30, 30), 1.6));
  p.setBrush(QColor(30, 30, 30));
  // Two bars at y 9 and 23 carry leads above and below; between them two triangles point opposite
  // ways, and the last line is the gate lead.
  p.drawLine(QPointF(16, 3), QPointF(16, 9));
  p.drawLine(QPointF(16, 23), QPointF(16, 29));
  p.drawLine(QPointF(7, 9), QPointF(25, 9));
  p.drawLine(QPointF(7, 23), QPointF(25, 23));
  QPolygonF down;
  down << QPointF(8, 9) << QPointF(16, 9) << QPointF(12, 23);
  QPolygonF up;
  up << QPointF(16, 23) << QPointF(24, 23) << QPointF(20, 9);
  p.drawPolygon(down);
  p.drawPolygon(up);
  p.drawLine(QPointF(20, 23), QPointF(27, 28));
}

void DrawExternal(QPainter& p, const QSize&) {
  DrawFrameBox(p, QRectF(1.5, 1.5, 29, 29));
  p.setBrush(QColor(0, 120, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(16, 22), 3, 3);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 3; ++i) {
    p.setPen(QPen(QColor(0, 120, 60), 2, Qt::SolidLine, Qt::RoundCap));
    const double r = 5.0 * i;
    // Qt arc angles are in sixteenths of a degree, so each arc starts at 45 degrees and spans 90,
    // the upper quarter around (16, 22). The radii are 5, 10 and 15, and the largest fills the
    // rectangle (1, 7, 30, 30).
    p.drawArc(QRectF(16 - r, 22 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
  }
}

void DrawRoundSign(QPainter& p, const QSize& size, QColor fill, const std::function<void()>& sign) {
  p.setBrush(fill);
  p.setPen(QPen(fill.darker(140), 1));
  // Inset by 1 so the outline, the fill darkened, stays inside the 16 by 16 image.
  p.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1));
  // The sign callback draws with this white round-capped pen.
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
  sign();
}

}  // namespace

int main(int argc, char** argv) {
  // The application object is made before the argument check, since painting text needs the font
  // system it sets up.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_images FOLDER\n");
    // Exit code 2 marks a usage error; 1 marks a failed save.
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QSize led(16, 16);
  const QSize output(32, 32);
  // The signs use 16 by 16 coordinates centred on (8, 8), matching the size they are drawn at.
  const auto plus = [&](QPainter& p) {
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
  };
  const auto minus = [&](QPainter& p) { p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); };
  const auto cross = [&](QPainter& p) {
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  };
  // Failures are gathered with &=, so every picture is still tried after one fails.
  bool ok = Render(folder, "SPLASH", QSize(480, 300), DrawSplash, true);
  const auto ledOf = [](QColor light, QColor dark) {
    // The colours are captured by value, so each returned drawer keeps its own pair after ledOf
    // returns.
    return [=](QPainter& p, const QSize& s) { DrawLed(p, s, light, dark); };
  };
  ok &= Render(folder, "LED_OFF", led, ledOf(QColor(200, 200, 200), QColor(95, 95, 95)));
  ok &= Render(folder, "LED_GREEN", led, ledOf(QColor(150, 255, 150), QColor(10, 140, 10)));
  ok &= Render(folder, "LED_RED", led, ledOf(QColor(255, 140, 140), QColor(180, 0, 0)));
  ok &= Render(folder, "LED_BLUE", led, ledOf(QColor(150, 190, 255), QColor(0, 50, 180)));
  ok &= Render(folder, "LED_PINK", led, ledOf(QColor(255, 190, 230), QColor(200, 50, 140)));
  ok &= Render(folder, "OUT_TRIAC", output, DrawTriac);
  ok &= Render(folder, "OUT_RELAY", output, DrawRelay);
  ok &= Render(folder, "OUT_SSR", output, DrawSsr);
  ok &= Render(folder, "OUT_EXT", output, DrawExternal);
  ok &= Render(folder, "ADD", led, [&](QPainter& p, const QSize& s) {
    DrawRoundSign(p, s, QColor(40, 160, 60), [&] { plus(p); });
  });
  ok &= Render(folder, "REMOVE", led, [&](QPainter& p, const QSize& s) {
    DrawRoundSign(p, s, QColor(200, 50, 40), [&] { minus(p); });
  });
  ok &= Render(folder, "CLOSE", led, [&](QPainter& p, const QSize& s) {
    DrawRoundSign(p, s, QColor(200, 50, 40), [&] { cross(p); });
  });
  ok &= Render(folder, "CLOSE_DISABLED", led, [&](QPainter& p, const QSize& s) {
    DrawRoundSign(p, s, QColor(170, 170, 170), [&] { cross(p); });
  });
  return ok ? 0 : 1;
}
