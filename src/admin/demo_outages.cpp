/*
 * Draws demo outages from one seeded 64-bit Mersenne Twister, so on one standard library the same
 * seed, structure and day span give the same outages. switchOffTimes yields sorted minutes in the
 * span. outageAt turns each minute into one outage: it draws the species first, then the duration,
 * undersupply and place in the structure, and last the species' texts in stored form. Every helper
 * draws from the one engine, so the order of calls fixes the whole sequence, and adding, removing
 * or reordering a draw changes every outage after it.
 */
#include "admin/demo_outages.h"

#include <algorithm>
#include <cmath>

namespace {

// A double, so dividing a minute count by it gives a fractional day rather than an integer
// quotient.
constexpr double kMinutesPerDay = 24 * 60;

// Each vocabulary below is read only through pick, which draws an index uniformly, so none may be
// empty; lineName also needs at least two distinct substations here.
const std::vector<QString> kSubstations = {
    QStringLiteral("Луговая"),   QStringLiteral("Берёзовая"), QStringLiteral("Северная"), QStringLiteral("Южная"),
    QStringLiteral("Заводская"), QStringLiteral("Речная"),    QStringLiteral("Сосновка"), QStringLiteral("Ивановка"),
    QStringLiteral("Горки"),     QStringLiteral("Озёрки"),    QStringLiteral("Мирная"),   QStringLiteral("Полевая")};
const std::vector<QString> kPlaces = {
    QStringLiteral("с. Ивановка"),   QStringLiteral("д. Горки"),     QStringLiteral("п. Сосновка"),
    QStringLiteral("с. Михайловка"), QStringLiteral("д. Берёзовка"), QStringLiteral("мкр. Северный"),
    QStringLiteral("ул. Садовая"),   QStringLiteral("ул. Мира"),     QStringLiteral("СНТ \"Рассвет\"")};
const std::vector<QString> kNetworkCauses = {
    QStringLiteral("падение дерева на провод"), QStringLiteral("схлёст проводов ветром"),
    QStringLiteral("пробой изолятора"),         QStringLiteral("повреждение кабеля"),
    QStringLiteral("наброс на провода"),        QStringLiteral("обрыв шлейфа на опоре")};
const std::vector<QString> kLineFindings = {
    QStringLiteral("обход: обрыв провода"), QStringLiteral("обход: повреждений нет"),
    QStringLiteral("обход: падение опоры"), QStringLiteral("обход: разрушен изолятор")};
const std::vector<QString> kLineCauses = {QStringLiteral("причина: гололёд"), QStringLiteral("причина: ветер"),
                                          QStringLiteral("причина: гроза"), QStringLiteral("причина: не установлена")};
const std::vector<QString> kLineProtections = {QStringLiteral("МТЗ, АПВ неусп."), QStringLiteral("ТО, АПВ неусп."),
                                               QStringLiteral("ДЗ 1 ст."), QStringLiteral("ДЗ 2 ст., АПВ неусп.")};
const std::vector<QString> kTransformerProtections = {QStringLiteral("газовая защита"), QStringLiteral("дифф. защита"),
                                                      QStringLiteral("МТЗ 10 кВ"),
                                                      QStringLiteral("защита от перегрузки")};
const std::vector<QString> kBusProtections = {QStringLiteral("ДЗШ"), QStringLiteral("УРОВ"), QStringLiteral("ЗМН"),
                                              QStringLiteral("ошибочные действия персонала")};
const std::vector<QString> kEquipmentCauses = {
    QStringLiteral("повреждение вводов"),  QStringLiteral("попадание животного"),
    QStringLiteral("перекрытие изоляции"), QStringLiteral("отказ привода выключателя"),
    QStringLiteral("КЗ на стороне 10 кВ"), QStringLiteral("выясняется")};

// A distance in the fault-distance form's stored-number form: "042,50" -> "42,5".
QString storedNumber(double kilometres)
{
    // The format pads to six characters with two decimals and the point becomes a comma; then
    // leading and trailing zeros are cut, so 7.25 gives 007.25, then 007,25, then 7,25.
    QString text = QString::asprintf("%06.2f", kilometres).replace(QLatin1Char('.'), QLatin1Char(','));
    while (text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

}  // namespace

// Every line, the last included, is followed by '#', and an empty list gives an empty text.
QString storedText(const std::vector<QString>& lines)
{
    QString text;
    for (const QString& line : lines) text += line + QLatin1Char('#');
    return text;
}

DemoOutageGenerator::DemoOutageGenerator(const DemoStructure& structure, quint64 seed, DayDate firstDay, DayDate now)
    : structure_(structure), random_(seed), firstDay_(firstDay), now_(now)
{
}

int DemoOutageGenerator::uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

bool DemoOutageGenerator::chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

const QString& DemoOutageGenerator::pick(const std::vector<QString>& words)
{
    return words[size_t(uniform(0, int(words.size()) - 1))];
}

std::vector<DayDate> DemoOutageGenerator::switchOffTimes(qint64 count)
{
    // Times are whole minutes, from the first minute at or after firstDay to the last full minute
    // before now: firstMinute rounds up, and lastMinute rounds down and drops one more. If the
    // span holds no minute, max makes every time firstMinute instead of giving an invalid range. A
    // count of zero or less gives an empty vector.
    const auto firstMinute = qint64(std::ceil(firstDay_ * kMinutesPerDay));
    const auto lastMinute = qint64(std::floor(now_ * kMinutesPerDay)) - 1;
    std::uniform_int_distribution<qint64> minute(firstMinute, std::max(firstMinute, lastMinute));
    std::vector<DayDate> times(size_t(std::max<qint64>(count, 0)));
    for (DayDate& time : times) time = double(minute(random_)) / kMinutesPerDay;
    std::sort(times.begin(), times.end());
    return times;
}

QString DemoOutageGenerator::substation() { return pick(kSubstations); }

QString DemoOutageGenerator::lineName(int kilovolts)
{
    const QString from = substation();
    QString to = substation();
    while (to == from) to = substation();
    return QStringLiteral("ВЛ %1 кВ %2 - %3").arg(kilovolts).arg(from, to);
}

// The five lines the fault-distance form writes, joined by "#" without a final "#".
QString DemoOutageGenerator::faultLocation()
{
    static const std::vector<QString> phases = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The length runs from 8.0 to 80.0 km in tenths, and the computed distance from 0.10 km up to
    // that length in hundredths. The actual distance is shifted by at most 1.5 km and kept between
    // 0.1 and the length. The error is that shift as a percentage of the length, truncated to two
    // decimals: length 50.0, computed 20.00 and shift -0.75 give actual 19.25 and error 1.5,
    // written 1,5 %.
    const double length = uniform(80, 800) / 10.0;
    const double computed = uniform(10, int(length * 100)) / 100.0;
    const double actual = std::clamp(computed + uniform(-150, 150) / 100.0, 0.1, length);
    double error = std::fabs(computed - actual) * 100 / length;
    error = std::trunc(error * 100) / 100;
    return QStringList{
        QStringLiteral("Фаза:  ") + pick(phases), QStringLiteral("Общ.длина:  ") + storedNumber(length),
        QStringLiteral("Расчетное:  ") + storedNumber(computed), QStringLiteral("Действит.:  ") + storedNumber(actual),
        QStringLiteral("Погрешн.:  ") + QString::number(error, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) +
            QStringLiteral(" %")}
        .join(QLatin1Char('#'));
}

// Energy not supplied, MW·h: often none, mostly small, now and then a few hundred.
double DemoOutageGenerator::undersupply(int species)
{
    // Mean draw for each species index 0 to 5, the range speciesShare_ produces.
    static constexpr double kMean[6] = {6, 20, 45, 60, 25, 80};
    // About 15 percent of outages record no undersupply at all.
    if (chance(0.15)) return 0;
    // The draw is exponential with that mean and capped at 480; half the values keep one decimal
    // and half keep two, so for species 1 a draw of 13.4567 becomes 13.5 or 13.46.
    const double value = std::min(std::exponential_distribution<double>(1 / kMean[species])(random_), 480.0);
    const double scale = chance(0.5) ? 10 : 100;
    return std::round(value * scale) / scale;
}

void DemoOutageGenerator::placeInStructure(DemoOutage& outage)
{
    // Species 3 skips the structure three times in ten and species 5 half the time, and both ids
    // then stay 0. Every other outage takes one membership at random, so a RES that belongs to two
    // groups can appear under either.
    const bool withoutStructure = (outage.species == 3 && chance(0.3)) || (outage.species == 5 && chance(0.5));
    if (withoutStructure) return;
    const auto& [groupId, resId] = structure_.memberships[size_t(uniform(0, int(structure_.memberships.size()) - 1))];
    outage.groupId = groupId;
    // The 110 kV line page has no RES list: its outages carry only the group.
    outage.resId = outage.species == 2 ? 0 : resId;
}

DemoOutage DemoOutageGenerator::outageAt(DayDate switchedOff)
{
    DemoOutage outage;
    // The species comes first because placeInStructure, undersupply and the switch below all
    // depend on it.
    outage.species = speciesShare_(random_);
    outage.switchedOff = switchedOff;
    // Durations from a few minutes to about three days, most around an hour or two.
    const double minutes = std::clamp(std::lognormal_distribution<double>(4.5, 1.0)(random_), 5.0, 4320.0);
    const DayDate switchedOn = switchedOff + std::round(minutes) / kMinutesPerDay;
    // An outage whose end would fall after now stays off, and one in a hundred of the others is
    // left off too; 0 marks both cases.
    outage.switchedOn = (switchedOn > now_ || chance(0.01)) ? 0 : switchedOn;
    outage.powerNotGiven = undersupply(outage.species);
    placeInStructure(outage);

    // Species 0 fills network points, feeders, places and a cause; 1 and 2 name a line and leave
    // reason empty; 3 and 4 name a transformer; any other species describes buses. regionOff stays
    // empty outside species 0, except for the fault locations of 110 kV lines.
    switch (outage.species) {
        case 0: {
            outage.namePodst = storedText({chance(0.7) ? QStringLiteral("ПС 35/10 кВ ") + substation()
                                                       : QStringLiteral("РП-%1").arg(uniform(1, 40))});
            std::vector<QString> points = {QStringLiteral("ТП - %1 шт.").arg(uniform(1, 25))};
            if (chance(0.2)) points.push_back(QStringLiteral("РП - 1 шт."));
            outage.nameRpTp = storedText(points);
            outage.fider = storedText(
                {QStringLiteral("яч. %1").arg(uniform(1, 24)),
                 QStringLiteral("Ф-%1-%2").arg(chance(0.6) ? 10 : 6).arg(uniform(1, 20), 2, 10, QLatin1Char('0'))});
            std::vector<QString> places = {pick(kPlaces)};
            if (chance(0.4)) places.push_back(pick(kPlaces));
            outage.regionOff = storedText(places);
            outage.reason = storedText({pick(kNetworkCauses)});
            break;
        }
        case 1:
        case 2: {
            const int kilovolts = outage.species == 1 ? 35 : 110;
            outage.namePodst = storedText({lineName(kilovolts)});
            outage.nameRpTp = storedText({QStringLiteral("ПС ") + substation(), pick(kLineProtections)});
            outage.fider = storedText({pick(kLineFindings), pick(kLineCauses)});
            if (outage.species == 2 && chance(0.3)) outage.regionOff = faultLocation();
            break;
        }
        case 3:
        case 4: {
            // Species 3 are 110 kV transformers and species 4 are 35 kV, the reverse of the line
            // species above.
            const int kilovolts = outage.species == 3 ? 110 : 35;
            const int transformer = uniform(1, 2);
            outage.namePodst = storedText({QStringLiteral("ПС %1 кВ ").arg(kilovolts) + substation(),
                                           QStringLiteral("Т-%1 %2 МВА").arg(transformer).arg(chance(0.5) ? 10 : 25)});
            outage.nameRpTp = storedText({QStringLiteral("В-%1 Т-%2").arg(kilovolts).arg(transformer)});
            outage.fider = storedText({pick(kTransformerProtections)});
            outage.reason = storedText({pick(kEquipmentCauses)});
            break;
        }
        default: {
            const int kilovolts = chance(0.5) ? 110 : 35;
            outage.namePodst = storedText({QStringLiteral("ПС %1 кВ ").arg(kilovolts) + substation()});
            outage.nameRpTp =
                storedText({chance(0.5) ? QStringLiteral("%1 СШ %2 кВ").arg(uniform(1, 2)).arg(kilovolts)
                                        : QStringLiteral("%1 сек. %2 кВ").arg(uniform(1, 4)).arg(kilovolts)});
            outage.fider = storedText({pick(kBusProtections)});
            outage.reason = storedText({pick(kEquipmentCauses)});
            break;
        }
    }
    return outage;
}
