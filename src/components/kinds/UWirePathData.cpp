/*
 * Reads path-data text into a QPainterPath and fits paths onto rectangles. TPathDataScanner cuts
 * the text into commands, numbers and flags, ParsePathDataText runs the commands while tracking
 * the current point, and AddArc turns arcs into cubic curves. ParseWirePathData wraps this so that
 * a caller gets a complete path or an empty one.
 */
#include "components/kinds/UWirePathData.h"

#include <QTransform>
#include <cmath>
#include <numbers>
#include <optional>

namespace {
// A forward reader over the text. Its token readers skip separators first, and when the next
// character cannot start the wanted token they leave the position there, so the parser can try
// another kind of token.
class TPathDataScanner {
public:
    explicit TPathDataScanner(const QString& AText) : FText(AText) {}

    void SkipSeparators()
    {
        // A run of blanks and commas counts as one separator, so "1,,2" reads as 1 and 2.
        while (FPos < FText.size() && (FText[FPos].isSpace() || FText[FPos] == QLatin1Char(',')))
            ++FPos;
    }
    bool AtEnd()
    {
        SkipSeparators();
        return FPos >= FText.size();
    }
    // The next character when it is a command letter.
    std::optional<QChar> Command()
    {
        SkipSeparators();
        if (FPos < FText.size() && QStringLiteral("MmLlHhVvCcSsQqTtAaZz").contains(FText[FPos]))
            return FText[FPos++];
        return std::nullopt;
    }
    bool NextIsNumber()
    {
        SkipSeparators();
        if (FPos >= FText.size())
            return false;
        const QChar c = FText[FPos];
        // Looks at one character only; text such as "-x" passes here and is refused by Number.
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
    }
    // Finds the end of the number by hand, since numbers may follow each other without a
    // separator: "1.5.5" gives 1.5 and .5, and "10-5" gives 10 and -5.
    std::optional<double> Number()
    {
        SkipSeparators();
        const qsizetype start = FPos;
        auto digits = [&] {
            const qsizetype from = FPos;
            // QChar::isDigit also accepts digits of other scripts, hence the limit to ASCII.
            while (FPos < FText.size() && FText[FPos].isDigit() && FText[FPos].unicode() < 128)
                ++FPos;
            return FPos > from;
        };
        if (FPos < FText.size() && (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+')))
            ++FPos;
        bool any = digits();
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('.')) {
            ++FPos;
            // digits() has to stand first: after "1." the value of any is already true, and the
            // other order would skip the call and leave the fraction unread.
            any = digits() || any;
        }
        if (!any) {
            FPos = start;
            return std::nullopt;
        }
        if (FPos < FText.size() && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
            const qsizetype mark = FPos++;
            if (FPos < FText.size() && (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+')))
                ++FPos;
            // An "e" without digits after it is not an exponent; the position goes back so that it
            // stays unread.
            if (!digits())
                FPos = mark;
        }
        bool ok = false;
        const double v = QStringView(FText).mid(start, FPos - start).toDouble(&ok);
        // A number too large for a double, such as 1e999, is refused here, which keeps infinities
        // out of the path.
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    // An arc flag: a single 0 or 1, which may stand without a separator before the next number.
    std::optional<bool> Flag()
    {
        SkipSeparators();
        // Takes one character, so in "0110,10" the flags are 0 and 1 and the next number is 10.
        if (FPos < FText.size() && (FText[FPos] == QLatin1Char('0') || FText[FPos] == QLatin1Char('1')))
            return FText[FPos++] == QLatin1Char('1');
        return std::nullopt;
    }

private:
    const QString& FText;
    qsizetype FPos = 0;
};

// An elliptical arc from the current point to AEnd, converted from endpoint to centre form.
void AddArc(QPainterPath& APath, QPointF AEnd, double ARx, double ARy, double AAngleDeg, bool ALarge, bool ASweep)
{
    // Starts from the path's own position, so the parser must have drawn up to its current point
    // before calling.
    const QPointF p0 = APath.currentPosition();
    double rx = std::fabs(ARx), ry = std::fabs(ARy);
    if (p0 == AEnd)
        return;
    // Zero radii give a straight line, and the divisions by rx and ry below depend on this exit.
    if (rx == 0 || ry == 0) {
        APath.lineTo(AEnd);
        return;
    }
    const double phi = AAngleDeg * std::numbers::pi / 180.0;
    const double cphi = std::cos(phi), sphi = std::sin(phi);
    // Half the vector between the ends, then turned by -phi so that the ellipse's axes lie along x
    // and y.
    const double dx = (p0.x() - AEnd.x()) / 2, dy = (p0.y() - AEnd.y()) / 2;
    const double x1 = cphi * dx + sphi * dy, y1 = -sphi * dx + cphi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the ellipse is too small to reach both ends and is enlarged until it just does. From
    // (0,0) to (10,0) with radii 2, lambda is 25/4 = 6.25, the factor 2.5 and both radii become 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push num slightly below zero when the ellipse only just fits; the square root
    // would then give NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses pass through both ends. The sign of coef picks the centre for which the two
    // flags hold together.
    if (ALarge == ASweep)
        coef = -coef;
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const double cx = cphi * cx1 - sphi * cy1 + (p0.x() + AEnd.x()) / 2;
    const double cy = sphi * cx1 + cphi * cy1 + (p0.y() + AEnd.y()) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // The angle function answers between -pi and pi; a full turn is added or taken off so that the
    // direction follows the sweep flag.
    if (!ASweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (ASweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // Drawn as short cubic pieces on the unit circle, then placed by the ellipse's transform.
    const int pieces = std::max(1, int(std::ceil(std::fabs(delta) / (std::numbers::pi / 2))));
    const double step = delta / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    QTransform t;
    // QTransform applies the last call first: points are scaled, then rotated, then moved to the
    // centre.
    t.translate(cx, cy);
    t.rotateRadians(phi);
    t.scale(rx, ry);
    double a = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const QPointF c1(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a));
        const QPointF c2(std::cos(b) + k * std::sin(b), std::sin(b) - k * std::cos(b));
        const QPointF e(std::cos(b), std::sin(b));
        // The last piece ends on AEnd itself, so rounding does not shift the start of the next
        // segment.
        APath.cubicTo(t.map(c1), t.map(c2), i == pieces - 1 ? AEnd : t.map(e));
        a = b;
    }
}

// Draws into APath as it reads, so after false the path holds the part before the fault;
// ParseWirePathData therefore passes a local one.
bool ParsePathDataText(const QString& AText, QPainterPath& APath)
{
    TPathDataScanner s(AText);
    QPointF cur, start, lastCtrl;
    QChar lastCmd;
    // The command in force; a null character before the first and after Z.
    QChar cmd;
    auto nums = [&s](double* AOut, int ACount) {
        for (int i = 0; i < ACount; ++i) {
            const auto v = s.Number();
            if (!v)
                return false;
            AOut[i] = *v;
        }
        return true;
    };
    while (!s.AtEnd()) {
        if (auto next = s.Command())
            cmd = *next;
        else if (cmd.isNull() || !s.NextIsNumber())
            return false; // text that is neither a command nor a number continuing one
        // The command being run is kept apart from cmd, because M and Z change cmd for the next
        // round while lastCmd must record what was run.
        const QChar c = cmd;
        const bool rel = c.isLower();
        const QPointF base = rel ? cur : QPointF(0, 0);
        double v[7];
        switch (c.toUpper().toLatin1()) {
        case 'M':
            if (!nums(v, 2))
                return false;
            cur = start = base + QPointF(v[0], v[1]);
            APath.moveTo(cur);
            // Further pairs after M are lines: "M0,0 10,0" moves to the origin and then draws to
            // (10,0).
            cmd = rel ? QLatin1Char('l') : QLatin1Char('L');
            break;
        case 'L':
            if (!nums(v, 2))
                return false;
            cur = base + QPointF(v[0], v[1]);
            APath.lineTo(cur);
            break;
        case 'H':
            if (!nums(v, 1))
                return false;
            cur.setX((rel ? cur.x() : 0) + v[0]);
            APath.lineTo(cur);
            break;
        case 'V':
            if (!nums(v, 1))
                return false;
            cur.setY((rel ? cur.y() : 0) + v[0]);
            APath.lineTo(cur);
            break;
        case 'C': {
            if (!nums(v, 6))
                return false;
            const QPointF c1 = base + QPointF(v[0], v[1]), c2 = base + QPointF(v[2], v[3]);
            cur = base + QPointF(v[4], v[5]);
            APath.cubicTo(c1, c2, cur);
            lastCtrl = c2;
            break;
        }
        case 'S': {
            if (!nums(v, 4))
                return false;
            // The first control point mirrors the previous one about the current point, but only
            // after a cubic command. With the current point at (10,0) and the last control at
            // (8,4) it is (12,-4).
            const bool smooth = QStringLiteral("CcSs").contains(lastCmd);
            const QPointF c1 = smooth ? 2 * cur - lastCtrl : cur;
            const QPointF c2 = base + QPointF(v[0], v[1]);
            cur = base + QPointF(v[2], v[3]);
            APath.cubicTo(c1, c2, cur);
            lastCtrl = c2;
            break;
        }
        case 'Q': {
            if (!nums(v, 4))
                return false;
            const QPointF c1 = base + QPointF(v[0], v[1]);
            cur = base + QPointF(v[2], v[3]);
            APath.quadTo(c1, cur);
            lastCtrl = c1;
            break;
        }
        case 'T': {
            if (!nums(v, 2))
                return false;
            // As for S, but only after a quadratic command. The mirrored point is stored in turn,
            // so a chain of T commands keeps bending smoothly.
            const bool smooth = QStringLiteral("QqTt").contains(lastCmd);
            const QPointF c1 = smooth ? 2 * cur - lastCtrl : cur;
            cur = base + QPointF(v[0], v[1]);
            APath.quadTo(c1, cur);
            lastCtrl = c1;
            break;
        }
        case 'A': {
            if (!nums(v, 3))
                return false;
            const auto large = s.Flag();
            const auto sweep = s.Flag();
            if (!large || !sweep || !nums(v + 3, 2))
                return false;
            const QPointF end = base + QPointF(v[3], v[4]);
            AddArc(APath, end, v[0], v[1], v[2], *large, *sweep);
            cur = end;
            break;
        }
        case 'Z':
            APath.closeSubpath();
            // A relative command after Z counts from the start of the closed outline.
            cur = start;
            cmd = QChar(); // Z takes no arguments: a number after it is malformed
            break;
        default:
            return false;
        }
        lastCmd = c;
    }
    return true;
}
} // namespace

bool ParseWirePathData(const QString& AText, QPainterPath& APath)
{
    // Cleared first, so both ways of failing leave the caller an empty path. Text of blanks alone
    // succeeds, also with an empty path.
    APath = QPainterPath();
    if (AText.size() > kMaxPathDataChars)
        return false;
    QPainterPath path;
    if (!ParsePathDataText(AText, path))
        return false;
    APath = path;
    return true;
}

QPainterPath StretchPathToRect(const QPainterPath& APath, const QRectF& ATarget)
{
    if (APath.isEmpty())
        return APath;
    const QRectF b = APath.boundingRect();
    // A side without extent keeps scale 1, which avoids a division by zero; a horizontal line ends
    // up on the target's top edge.
    const double sx = b.width() > 0 ? ATarget.width() / b.width() : 1;
    const double sy = b.height() > 0 ? ATarget.height() / b.height() : 1;
    QTransform t;
    t.translate(ATarget.left(), ATarget.top());
    t.scale(sx, sy);
    // Applied first to the points: the box goes to the origin, is scaled and then moved. For a box
    // at (10,10) of 20 by 40 and a target of 100 by 80 at the origin, the point (20,30) becomes
    // (10,20) and then (50,40).
    t.translate(-b.left(), -b.top());
    return t.map(APath);
}
