/*
 * Builds the Russian sentences and titles that the check shows, each from its arguments alone,
 * with no shared state. Callers decide that something is wrong and pass in the values; the
 * functions here say what the launcher will do about it. Most values of outside origin go through
 * quoted() or shownInMessage(), while reasons and refusals worded elsewhere are often joined in as
 * they are. Messages end without a full stop.
 */
#include "check_texts.hpp"

#include "steam/launch_inputs.hpp"

namespace velmora::check::texts {
namespace {

// Shared ending of the three messages in which no manifest could be read at all. It starts with a
// capital and has no full stop, so the text before it must supply ". ".
constexpr std::string_view builtInList = "Лаунчер покажет встроенный список серверов";

// The guillemets go on after shownInMessage() has cut the text, so the closing one is there even
// for a long value.
std::string quoted(std::string_view text) {
    return "«" + shownInMessage(text) + "»";
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace

// `why` lands mid-sentence and is followed by a full stop, so it should bring none of its own:
// "timeout" gives "Манифест не получен: timeout. Лаунчер покажет встроенный список серверов".
std::string manifestUnavailable(std::string_view why) {
    return "Манифест не получен: " + std::string(why) + ". " + std::string(builtInList);
}

std::string manifestStatus(std::string_view status) {
    return "Сайт ответил " + quoted(status) + " вместо манифеста. " + std::string(builtInList);
}

std::string manifestTooLong(std::size_t limit) {
    return "Манифест длиннее " + std::to_string(limit) + " байт: лаунчер прочтёт только первые " +
           std::to_string(limit);
}

std::string manifestNotJson(std::string_view why) {
    return "Манифест не разобран как JSON (" + std::string(why) + "). " + std::string(builtInList);
}

// `expected` and `found` are put into the sentence without quotes, so they must be Russian words
// that fit after "ожидалось" and "получено".
std::string wrongType(std::string_view expected, std::string_view found) {
    return "Значение неверного типа: ожидалось " + std::string(expected) +
           ", получено: " + std::string(found) +
           ". Из-за него лаунчер отвергнет весь манифест и покажет встроенный список серверов";
}

// The hint appears only when a likely key was found: "sha265" with "sha256" meant ends in
// "Возможно, имелся в виду «sha256»", and without it the message stops after "пропустит".
std::string unknownKey(std::string_view key, const std::optional<std::string_view>& meant) {
    std::string text = "Неизвестный ключ " + quoted(key) + ": лаунчер его пропустит";
    if (meant) {
        text += ". Возможно, имелся в виду " + quoted(*meant);
    }
    return text;
}

// The total stands after its noun, so one wording suits any number, where Russian would otherwise
// need different endings.
std::string listCut(std::size_t items, std::size_t kept) {
    return "Список длиннее предела лаунчера: элементов в нём " + std::to_string(items) +
           ", прочтены будут только первые " + std::to_string(kept);
}

std::string noServers() {
    return "В манифесте нет серверов: лаунчер покажет встроенный список";
}

// The launch's message opens this one, so it must read as the start of a sentence and end without
// a full stop.
std::string launchWouldRefuse(std::string_view launchRefusal) {
    return std::string(launchRefusal) + ". Лаунчер откажет в запуске игры на этом сервере";
}

// The port is a signed 64-bit number so that values outside the range, such as -1 or 70000, are
// shown as they were given.
std::string badQueryPort(std::int64_t port) {
    return "Порт запроса " + number(port) +
           " не подходит: нужно число от 1 до 65535. Лаунчер покажет сервер недоступным";
}

std::string badBadgeColor(std::string_view colour) {
    return "badgeColor " + quoted(colour) +
           " — не цвет CSS: лаунчер покрасит значок в свой цвет по умолчанию";
}

// The port named here is the query port, not the one players connect to, which gamePortDiffers()
// deals with.
std::string notAnswering(std::int64_t queryPort, std::string_view why) {
    return "Сервер не ответил на запрос состояния (A2S_INFO, порт " + number(queryPort) +
           "): " + std::string(why) + ". Лаунчер покажет его недоступным";
}

std::string rulesUnreadable(std::string_view why) {
    return "Список модов сервера не получен (A2S_RULES): " + std::string(why) +
           ". Моды и DLC не сверены";
}

// The server's port comes first and the manifest's second; both have one type, so swapped
// arguments would compile and blame the wrong side.
std::string gamePortDiffers(std::int64_t announced, std::int64_t manifestPort) {
    return "Сервер сообщает игровой порт " + number(announced) + ", а в манифесте port " +
           number(manifestPort) + ": игра будет подключаться не к тому порту";
}

// The name is the server's own, as the manifest has no entry to take one from; modNotLoaded() is
// the reverse case and shows the manifest's name.
std::string modMissing(std::string_view id, std::string_view serverName) {
    return "Сервер требует мод " + shownInMessage(id) + " " + quoted(serverName) +
           ", которого нет в манифесте: лаунчер его не скачает, и игрока не пустят на сервер";
}

std::string modNotLoaded(std::string_view id, std::string_view manifestName) {
    return "Мод " + shownInMessage(id) + " " + quoted(manifestName) +
           " из манифеста сервер не загружает: лаунчер скачает и подключит его зря";
}

// Four arguments of one type, the server's id and name before the manifest's. Used where both
// sides have a mod that seems to be the same under different numbers.
std::string modIdDiffers(std::string_view serverId, std::string_view serverName,
                         std::string_view manifestId, std::string_view manifestName) {
    return "Мод " + quoted(serverName) + " сервер требует под номером " + shownInMessage(serverId) +
           ", а в манифесте он " + quoted(manifestName) + " под номером " + quoted(manifestId) +
           ": вероятно, опечатка в id";
}

std::string dlcWithoutBadge(std::string_view dlc) {
    return "Сервер требует DLC " + shownInMessage(dlc) +
           ", а значка (badge) у него в манифесте нет: игрок без DLC узнает об этом, только "
           "когда его не пустят";
}

std::string passworded() {
    return "Сервер закрыт паролем, а лаунчер не передаёт игре пароль";
}

// An empty argument stands for both an empty value and one that is not a string, so there is
// nothing to quote. Otherwise the value is shown: "abc" gives "sha256 «abc» — не 64
// шестнадцатеричные цифры".
std::string badSha256(std::string_view sha256) {
    const std::string what = sha256.empty()
                                 ? "sha256 пуст или не строка"
                                 : "sha256 " + quoted(sha256) + " — не 64 шестнадцатеричные цифры";
    return what + ": лаунчер не примет ни одного файла обновления";
}

std::string badSignature() {
    return "signature пуст, не строка или не Base64: лаунчер, собранный с ключом обновления, не "
           "примет ни одного файла";
}

// The launcher's own refusal is quoted in brackets, so the admin can recognise the message a
// player reports.
std::string noSignature(std::string_view launcherRefusal) {
    return "В манифесте нет signature, а лаунчер собран с ключом обновления: обновление будет "
           "отклонено (" +
           quoted(launcherRefusal) + ")";
}

std::string downloadUrlNotHttps(std::string_view url, std::string_view launcherRefusal) {
    return "download_url " + quoted(url) + " — не адрес https: обновление не начнётся (" +
           quoted(launcherRefusal) + ")";
}

std::string downloadUnreachable(std::string_view why) {
    return "download_url не отвечает: " + std::string(why) + ". Обновление не скачается";
}

std::string downloadStatus(std::string_view status) {
    return "download_url ответил " + quoted(status) + ": лаунчер не скачает обновление";
}

// The limit is in MiB but the size in bytes, because rounding would hide a small excess: against
// 200 MiB, a file one byte over shows as 209715201.
std::string downloadTooLarge(std::uint64_t bytes, std::uint64_t limitMiB) {
    return "Файл обновления больше предела лаунчера в " + std::to_string(limitMiB) +
           " МиБ (размер в байтах: " + std::to_string(bytes) + "): обновление будет отклонено";
}

std::string downloadSizeUnknown() {
    return "Сервер не сообщает размер файла обновления, а в манифесте нет ни sha256, ни "
           "signature: лаунчер не примет файл, целость которого не проверить";
}

std::string downloadRefused(std::string_view launcherRefusal) {
    return "Файл по download_url лаунчер не примет: " + std::string(launcherRefusal);
}

std::string sha256Mismatch(std::string_view actual, std::string_view launcherRefusal) {
    return "sha256 не совпадает с файлом по download_url (у файла " + std::string(actual) +
           "): обновление будет отклонено (" + quoted(launcherRefusal) + ")";
}

std::string signatureMismatch(std::string_view launcherRefusal) {
    return "signature не подтверждается ключом обновления: обновление будет отклонено (" +
           quoted(launcherRefusal) + ")";
}

// Begins with the tool's name because it stands alone on the error stream, outside the report.
std::string signatureNotChecked() {
    return "velmora: подпись файла не проверена: у этой сборки нет ключа обновления, укажите "
           "его в --update-key";
}

std::string manifestGroup() {
    return "Манифест";
}

std::string updateGroup() {
    return "Обновление";
}

// For "Alpha", "localhost" and 2302 the title is "Сервер «Alpha» · localhost:2302". reportTable()
// starts a new block when this text changes, so it has to tell servers apart.
std::string serverGroup(std::string_view label, std::string_view host, std::int64_t port) {
    return "Сервер " + quoted(label) + " · " + shownInMessage(host) + ":" + number(port);
}

std::string source(std::string_view where) {
    return "Проверка манифеста " + std::string(where);
}

// Fills the table's place column for findings that have no path.
std::string wholeDocument() {
    return "(документ)";
}

// Zero gets a phrase of its own; other counts follow a colon, so the noun need not agree with the
// number.
std::string findingCount(std::size_t count) {
    return count == 0 ? "Замечаний нет" : "Замечаний: " + std::to_string(count);
}

}  // namespace velmora::check::texts
