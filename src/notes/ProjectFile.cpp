#include "notes/ProjectFile.h"

#include "notes/ContentHash.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <functional>

namespace notes {

namespace {

const QString kFormatMember = QStringLiteral("format");
const QString kVersionMember = QStringLiteral("version");
const QString kNameMember = QStringLiteral("name");
const QString kStepsMember = QStringLiteral("steps");
const QString kTextMember = QStringLiteral("text");
const QString kChangedByMember = QStringLiteral("changedBy");
const QString kChangedAtMember = QStringLiteral("changedAt");
const QString kRevMember = QStringLiteral("rev");
const QString kHistoryMember = QStringLiteral("history");
const QString kConflictsMember = QStringLiteral("conflicts");
const QString kEarlierMember = QStringLiteral("earlier");

// More earlier versions of one step than the merge ever keeps by far: a list longer than this
// is no file a program of this format wrote.
constexpr qsizetype kMostEarlierVersions = 10000;

[[noreturn]] void damaged(const QString &what)
{
    throw ProjectFileError(ProjectFileError::Kind::Damaged, u"the file is damaged: " + what, what);
}

[[noreturn]] void notAProject(const QString &detail)
{
    throw ProjectFileError(ProjectFileError::Kind::NotAProject,
                           QStringLiteral("it is not a VOQ Guide project"), detail);
}

// The start of a JSON value, for a message: a member may be as long as the file.
QString excerpt(const QByteArray &json)
{
    constexpr qsizetype kLength = 40;
    if (json.size() <= kLength)
        return QString::fromUtf8(json);
    return QString::fromUtf8(json.left(kLength)) + u'\u2026';
}

// A system's reason as the middle of a sentence: "Permission denied." reads "permission denied".
QString inSentence(QString reason)
{
    while (reason.endsWith(u'.') || reason.endsWith(u' '))
        reason.chop(1);
    // An acronym ("EACCES", "I/O error") keeps its capitals.
    if (reason.size() > 1 && reason.at(0).isUpper() && reason.at(1).isLower())
        reason[0] = reason.at(0).toLower();
    return reason;
}

// Two members of one name the program reads: one of them would be read and the other lost at
// the next save, so neither is taken for the file's.
void refuseDuplicates(const JsonObjectText &object, const QString &where,
                      const QStringList &names = {})
{
    if (const std::optional<QString> name = object.firstDuplicate(names))
        damaged(where + u" holds " + *name + u" more than once");
}

const QStringList &revisionMembers()
{
    static const QStringList names = {kTextMember,   kChangedByMember, kChangedAtMember,
                                      kRevMember,    kHistoryMember,   kConflictsMember,
                                      kEarlierMember};
    return names;
}

JsonObjectText objectOf(const JsonObjectText::Member &member, const QString &where)
{
    // Read with the file, in its one pass, when it is one.
    if (member.object)
        return *member.object;
    std::optional<JsonObjectText> object = JsonObjectText::parse(member.valueJson());
    if (!object)
        damaged(where + u" is not an object");
    return std::move(*object);
}

// A text member when there is one; `required` ones must be there.
std::optional<QString> textOf(const JsonObjectText &object, const QString &name,
                              const QString &where, bool required)
{
    const JsonObjectText::Member *member = object.find(name);
    if (!member) {
        if (required)
            damaged(where + u" has no " + name);
        return std::nullopt;
    }
    if (!member->text)
        damaged(where + u"'s " + name + u" is not a text");
    return member->text;
}

// The object of one revision: a step's current one, or one of its conflicts.
StepRevision revisionOf(const JsonObjectText &object, const QString &where)
{
    refuseDuplicates(object, where, revisionMembers());
    StepRevision revision;
    revision.text = *textOf(object, kTextMember, where, true);
    revision.changedBy = textOf(object, kChangedByMember, where, false).value_or(QString());
    if (const std::optional<QString> at = textOf(object, kChangedAtMember, where, false)) {
        revision.changedAt = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (!revision.changedAt.isValid())
            damaged(where + u"'s " + kChangedAtMember + u" is not a date and time");
        revision.changedAt = revision.changedAt.toUTC();
    }
    revision.rev = textOf(object, kRevMember, where, false).value_or(QString());
    if (const JsonObjectText::Member *history = object.find(kHistoryMember)) {
        const std::optional<QList<JsonValueText>> elements = parseJsonArray(history->rawValue);
        if (!elements)
            damaged(where + u"'s " + kHistoryMember + u" is not a list");
        for (const JsonValueText &element : *elements) {
            if (!element.text)
                damaged(where + u"'s " + kHistoryMember + u" holds something other than texts");
            revision.history.append(*element.text);
        }
    }
    return revision;
}

// `at` as a JSON string in UTC, ISO 8601 with milliseconds and Z, as Qt::ISODateWithMs writes
// it; by hand for the years of four digits, since Qt's formatting was most of the cost of a save
// beside many conflicts.
QByteArray timeToken(const QDateTime &at)
{
    const QDateTime utc = at.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    constexpr int kLastFourDigitYear = 9999;
    if (date.year() < 1 || date.year() > kLastFourDigitYear)
        return jsonStringToken(utc.toString(Qt::ISODateWithMs));
    QByteArray token("\"0000-00-00T00:00:00.000Z\"");
    const auto put = [&token](qsizetype at, int value, int digits) {
        for (qsizetype i = at + digits - 1; i >= at; --i, value /= 10)
            token[i] = char('0' + value % 10);
    };
    put(1, date.year(), 4);
    put(6, date.month(), 2);
    put(9, date.day(), 2);
    put(12, time.hour(), 2);
    put(15, time.minute(), 2);
    put(18, time.second(), 2);
    put(21, time.msec(), 3);
    return token;
}

// The known members of a revision, in their order, over whatever else `object` holds.
void writeRevision(JsonObjectText &object, const StepRevision &revision)
{
    object.setText(kTextMember, revision.text);
    object.setText(kChangedByMember, revision.changedBy);
    if (revision.changedAt.isValid())
        object.setRaw(kChangedAtMember, timeToken(revision.changedAt));
    else
        object.remove(kChangedAtMember);
    object.setText(kRevMember, revision.rev);
    QByteArray history = "[";
    // Whole: the merge bounds it, and a reader of any version takes a history of any length.
    for (qsizetype i = 0; i < revision.history.size(); ++i) {
        if (i > 0)
            history += ',';
        history += jsonStringToken(revision.history.at(i));
    }
    history += ']';
    object.setRaw(kHistoryMember, history);
}

// A revision whose object holds nothing but the known members, written straight: a step in
// conflict with a thousand others would otherwise build two objects for each on every save.
bool holdsOnlyKnownMembers(const JsonObjectText &object)
{
    const std::array known{&kTextMember, &kChangedByMember, &kChangedAtMember, &kRevMember,
                           &kHistoryMember};
    return std::all_of(object.members().cbegin(), object.members().cend(),
                       [&known](const JsonObjectText::Member &member) {
                           return std::any_of(
                               known.cbegin(), known.cend(),
                               [&member](const QString *name) { return member.name == *name; });
                       });
}

// As writeRevision and JsonObjectText::toJson write such an object.
void appendRevision(QByteArray &out, const StepRevision &revision)
{
    out += "{\"text\":";
    out += jsonStringToken(revision.text);
    out += ",\"changedBy\":";
    out += jsonStringToken(revision.changedBy);
    if (revision.changedAt.isValid()) {
        out += ",\"changedAt\":";
        out += timeToken(revision.changedAt);
    }
    out += ",\"rev\":";
    out += jsonStringToken(revision.rev);
    out += ",\"history\":[";
    for (qsizetype i = 0; i < revision.history.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonStringToken(revision.history.at(i));
    }
    out += "]}";
}

// The members named first, in that order, then the others as they were.
JsonObjectText ordered(const JsonObjectText &object, const QStringList &first)
{
    JsonObjectText out;
    for (const QString &name : first) {
        if (const JsonObjectText::Member *member = object.find(name))
            out.appendMember(*member);
    }
    for (const JsonObjectText::Member &member : object.members()) {
        if (!first.contains(member.name))
            out.appendMember(member);
    }
    return out;
}

// The bytes of the object as JsonObjectText::toJson writes it.
qsizetype jsonSize(const JsonObjectText &object)
{
    qsizetype size = 2;
    // Values made afresh (objects read into members, texts in them) are not counted: the
    // room is only reserved ahead, and grows as needed.
    for (const JsonObjectText::Member &member : object.members())
        size += member.rawName.size() + member.rawValue.size() + 2;
    return size;
}

// The object as JsonObjectText::toJson writes it, appended to `out`; `writeNested` may write a
// member's value itself (and say so), where the value is an object built apart.
void appendObject(QByteArray &out, const JsonObjectText &object,
                  const std::function<bool(const JsonObjectText::Member &)> &writeNested)
{
    out += '{';
    bool first = true;
    for (const JsonObjectText::Member &member : object.members()) {
        if (!first)
            out += ',';
        first = false;
        out += member.rawName;
        out += ':';
        if (!writeNested || !writeNested(member))
            out += member.valueJson();
    }
    out += '}';
}

} // namespace

ProjectFileError::ProjectFileError(const QString &reason)
    : ProjectFileError(Kind::Other, reason, reason)
{}

ProjectFileError::ProjectFileError(Kind kind, const QString &reason, const QString &detail)
    : std::runtime_error(reason.toStdString())
    , m_kind(kind)
    , m_detail(detail)
{}

QString ProjectFileError::summary() const
{
    switch (m_kind) {
    case Kind::Other:
        break;
    case Kind::Missing:
        return QStringLiteral("does not exist");
    case Kind::Unreadable:
        return u"cannot be read: " + inSentence(detail());
    case Kind::NotAProject:
        return QStringLiteral("is not a VOQ Guide project");
    case Kind::Newer:
        return QStringLiteral("was made by a newer version of VOQ Guide; update VOQ Guide to "
                              "open it");
    case Kind::Damaged:
        return QStringLiteral("is a VOQ Guide project, but it is damaged");
    case Kind::TooLarge:
        return QStringLiteral("is too large to be a VOQ Guide project");
    case Kind::Unwritable:
        return u"cannot be written: " + inSentence(detail());
    case Kind::OpenNow:
        return QStringLiteral("is the project open now");
    }
    return QStringLiteral("cannot be opened");
}

QString projectStepName(int step)
{
    return u"STEP_" + QString::number(step);
}

ProjectFile::ProjectFile(QString name)
    : name(std::move(name))
{}

ProjectFile ProjectFile::fromJson(QByteArrayView bytes, const ProjectFile *known)
{
    QString error;
    // The file and `steps` in one pass; each step's object is checked in it and kept as its
    // bytes, which are read into members only when `known` did not read the same already.
    constexpr int kStepsObjectDepth = 1;
    std::optional<JsonObjectText> top = JsonObjectText::parse(bytes, &error, kStepsObjectDepth);
    if (!top)
        throw ProjectFileError(ProjectFileError::Kind::NotAProject,
                               u"it is not a VOQ Guide project (not a JSON object: " + error + u')',
                               u"not a JSON object: " + error);
    const JsonObjectText::Member *format = top->find(kFormatMember);
    if (!format)
        notAProject(QStringLiteral("a JSON object without the member \"format\""));
    if (format->text != kFormat)
        notAProject(u"\"format\" is " + excerpt(format->rawValue) + u", not \"" + kFormat + u'"');
    refuseDuplicates(*top, QStringLiteral("the project"),
                     {kFormatMember, kVersionMember, kNameMember, kStepsMember});
    const JsonObjectText::Member *version = top->find(kVersionMember);
    if (!version)
        notAProject(QStringLiteral("a JSON object without the member \"version\""));
    // A whole number as JSON writes it: no sign, no fraction, no exponent.
    bool isNumber = !version->rawValue.isEmpty();
    for (const char c : version->rawValue)
        isNumber = isNumber && c >= '0' && c <= '9';
    const int number = isNumber ? version->rawValue.toInt(&isNumber) : 0;
    if (!isNumber || number < 1)
        damaged(QStringLiteral("its version is not a version number"));
    if (number > kVersion) {
        const QString format = QString::fromLatin1(version->rawValue);
        throw ProjectFileError(ProjectFileError::Kind::Newer,
                               u"it was made by a newer version of VOQ Guide (project format " +
                                   format + u"); a newer VOQ Guide opens it",
                               u"project format " + format + u"; this version reads format " +
                                   QString::number(kVersion));
    }

    ProjectFile file;
    file.name = textOf(*top, kNameMember, QStringLiteral("the project"), true).value_or(QString());
    if (const JsonObjectText::Member *steps = top->find(kStepsMember)) {
        file.m_stepsObject = objectOf(*steps, kStepsMember);
        refuseDuplicates(file.m_stepsObject, kStepsMember);
        for (int step = 1; step <= kProjectStepCount; ++step) {
            const QString stepName = projectStepName(step);
            if (const JsonObjectText::Member *member = file.m_stepsObject.find(stepName))
                file.readStep(step, *member, known);
        }
        // The steps' bytes are read into their steps: a save writes them from those, and
        // keeping the bytes too would double what a file of large notes costs in memory.
        for (int step = 1; step <= kProjectStepCount; ++step) {
            if (file.steps.at(step - 1).current)
                file.m_stepsObject.setRaw(projectStepName(step), {});
        }
        top->setRaw(kStepsMember, {});
    }
    file.m_top = std::move(*top);
    return file;
}

void ProjectFile::readStep(int step, const JsonObjectText::Member &member, const ProjectFile *known)
{
    const QString stepName = projectStepName(step);
    ReadStep &read = m_readSteps.at(step - 1);
    StepState &state = steps.at(step - 1);
    // A text is held decoded alone (no bytes), and any other value but an object fails below.
    if (!member.rawValue.isEmpty()) {
        read.hash = contentHash(member.rawValue);
        if (known && known->m_readSteps.at(step - 1).hash == read.hash) {
            read = known->m_readSteps.at(step - 1);
            state = read.state;
            m_stepObjects.at(step - 1) = known->m_stepObjects.at(step - 1);
            for (qsizetype i = 0; i < state.conflicts.size(); ++i)
                m_versionObjects.insert(state.conflicts.at(i).rev, read.conflictObjects.at(i));
            for (qsizetype i = 0; i < state.earlier.size(); ++i)
                m_versionObjects.insert(state.earlier.at(i).rev, read.earlierObjects.at(i));
            return;
        }
    }
    std::optional<JsonObjectText> object =
        JsonObjectText::parse(member.rawValue, nullptr, 0, JsonObjectText::TextTokens::Dropped);
    if (!object)
        damaged(stepName + u" is not an object");
    state.current = revisionOf(*object, stepName);
    state.conflicts = readVersions(*object, kConflictsMember, stepName, read.conflictObjects);
    state.earlier = readVersions(*object, kEarlierMember, stepName, read.earlierObjects);
    read.state = state;
    m_stepObjects.at(step - 1) = std::move(*object);
}

QList<StepRevision> ProjectFile::readVersions(const JsonObjectText &object, const QString &name,
                                              const QString &stepName,
                                              QList<JsonObjectText> &objects)
{
    QList<StepRevision> revisions;
    const JsonObjectText::Member *member = object.find(name);
    if (!member)
        return revisions;
    const QString where = stepName + u"'s " + name;
    const std::optional<QList<JsonValueText>> elements = parseJsonArray(member->rawValue);
    if (!elements)
        damaged(where + u" is not a list");
    const bool earlier = name == kEarlierMember;
    if (earlier && elements->size() > kMostEarlierVersions)
        damaged(where + u" holds more versions than any project keeps");
    QSet<QString> revs;
    for (const JsonValueText &element : *elements) {
        std::optional<JsonObjectText> version = JsonObjectText::parse(element.raw);
        if (!version)
            damaged(where + u" holds something other than objects");
        StepRevision revision = revisionOf(*version, where);
        // One version twice in the list: the file says two things of it, and one would be lost.
        if (earlier && !revision.rev.isEmpty()) {
            if (revs.contains(revision.rev))
                damaged(where + u" holds the version " + revision.rev + u" more than once");
            revs.insert(revision.rev);
        }
        m_versionObjects.insert(revision.rev, *version);
        objects.append(*version);
        revisions.append(std::move(revision));
    }
    return revisions;
}

QByteArray ProjectFile::versionsJson(const QList<StepRevision> &revisions,
                                     WrittenVersions &written) const
{
    // The same list (mostly the very same, shared) as at the last write: a save of another step
    // beside a thousand conflicts or a long history would otherwise write all of them afresh every
    // time.
    if (!written.json.isEmpty() && written.revisions == revisions)
        return written.json;
    QByteArray json = "[";
    for (const StepRevision &revision : revisions) {
        if (json.size() > 1)
            json += ',';
        JsonObjectText object = m_versionObjects.value(revision.rev);
        if (holdsOnlyKnownMembers(object)) {
            appendRevision(json, revision);
            continue;
        }
        writeRevision(object, revision);
        json += ordered(object, {kTextMember, kChangedByMember, kChangedAtMember, kRevMember,
                                 kHistoryMember})
                    .toJson();
    }
    json += ']';
    written = WrittenVersions{revisions, json};
    return json;
}

QByteArray ProjectFile::toJson() const
{
    QByteArray out;
    writeJson(out);
    return out;
}

void ProjectFile::writeJson(QByteArray &out) const
{
    // Each step's object, then the steps' and the top one; each level written straight into the
    // one buffer of the whole file rather than into a text of its own first, since copying and
    // allocating megabytes of notes level by level was most of what a large project's save cost.
    std::array<std::optional<JsonObjectText>, kProjectStepCount> stepObjects;
    JsonObjectText steps = m_stepsObject;
    qsizetype size = 0;
    for (int step = 1; step <= kProjectStepCount; ++step) {
        const StepState &state = this->steps.at(step - 1);
        const QString stepName = projectStepName(step);
        if (!state.current) {
            steps.remove(stepName);
            continue;
        }
        JsonObjectText object = m_stepObjects.at(step - 1);
        writeRevision(object, *state.current);
        if (state.conflicts.isEmpty())
            object.remove(kConflictsMember);
        else
            object.setRaw(kConflictsMember,
                          versionsJson(state.conflicts, m_writtenConflicts.at(step - 1)));
        if (state.earlier.isEmpty())
            object.remove(kEarlierMember);
        else
            object.setRaw(kEarlierMember,
                          versionsJson(state.earlier, m_writtenEarlier.at(step - 1)));
        object = ordered(object, {kTextMember, kChangedByMember, kChangedAtMember, kRevMember,
                                  kHistoryMember, kConflictsMember, kEarlierMember});
        size += jsonSize(object);
        steps.setRaw(stepName, {}); // written from stepObjects below
        stepObjects.at(step - 1) = std::move(object);
    }
    QStringList stepNames;
    for (int step = 1; step <= kProjectStepCount; ++step)
        stepNames.append(projectStepName(step));
    steps = ordered(steps, stepNames);

    JsonObjectText top = m_top;
    top.setText(kFormatMember, kFormat.toString());
    top.setRaw(kVersionMember, QByteArray::number(kVersion));
    top.setText(kNameMember, name);
    top.setRaw(kStepsMember, {}); // written from steps below
    top = ordered(top, {kFormatMember, kVersionMember, kNameMember, kStepsMember});
    size += jsonSize(steps) + jsonSize(top);

    // After ordered(), a known name stands once in its object: the look-ups by name are exact.
    out.resize(0);
    out.reserve(size);
    appendObject(out, top, [&](const JsonObjectText::Member &member) {
        if (member.name != kStepsMember)
            return false;
        appendObject(out, steps, [&](const JsonObjectText::Member &stepMember) {
            const qsizetype index = stepNames.indexOf(stepMember.name);
            if (index < 0 || !stepObjects.at(index))
                return false;
            appendObject(out, *stepObjects.at(index), {});
            return true;
        });
        return true;
    });
}

} // namespace notes
