// The string table in Italian, English and German, as UTF-8.
#include <algorithm>

#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

// One string in the three languages; null where a language lacks it.
struct StringResource {
  // Must be one of the IDS_ numbers of resource.h. ProgramString takes the first entry with a
  // given id, and ProgramStringIds lists each id once.
  UINT id;
  // Texts are UTF-8 and must be writable exactly in code page 1252, with no control characters
  // other than CR, LF and tab; otherwise the resource script is refused.
  const char* italian;
  const char* english;
  // The tests require every id in all three languages, so a null in any column makes them fail.
  const char* german;
};

// Order does not matter, because ProgramStringIds sorts. Texts with CR LF keep them, and the
// script writes them as escapes.
const StringResource kStrings[] = {
    {IDS_ERR_SESSION,
     "Non è possibile aprire una sessione Internet. Si prega di controllare la configurazione "
     "attuale.",
     "Unable to open Internet session. Please check Win95 Internet configuration.",
     "Es ist nicht möglich eine Session in Internet zu öffnen. Bitte die aktuelle Konfiguration "
     "kontrollieren"},
    {IDS_AGENT, "Fendorin", "Internet update", "Erneuernung aus Internet"},
    {IDS_ERR_FTP,
     "Si è verificato un errore durante il tentativo di stabilire una connessione FTP.\r\n  Si "
     "prega di controllare la configurazione Internet  e che l'ambiente di lavoro attuale\r\n sia "
     "impostato con WININET.DLL nel path.",
     "An error occours during FTP connection.\r\n  Please check Internet configuration and that "
     "WININET.DLL is on the Path.",
     "Es ist ein Fehler erfolgt während des Versuches eine Verbindung FTP herzustellen.\r\n  Bitte "
     "kontrollieren Sie die Konfiguration Internet und das der aktuelle Arbeitsvorgang mit "
     "WINNET.DLL in PATH eingerichtet ist."},
    {IDS_ERR_ADDRESS, "Si prega di inserire un indirizzo FTP valido.", "Insert a valid FTP address.",
     "Bitte gültige Adresse FTP eingeben"},
    {IDS_STATUS_INIT, "Preparazione alla connessione in corso...", "Initializing connection...",
     "Vorbereitung zur Verbindung... im Gange"},
    {IDS_STATUS_CONNECT, "Connessione ad Internet in corso...", "Connection to Internet...",
     "Connecting to Internet..."},
    {IDS_STATUS_CHECK, "Controllo directory remota in corso...", "Checking remote directory...",
     "Kontrolle abgelegte directory... im Gange"},
    {IDS_STATUS_DOWNLOAD, "Download dei files in corso...", "Download files...",
     "Abladung file... im Gange"},
    {IDS_STATUS_CLOSE, "Chiusura della sessione in corso...", "Closing Internet session...",
     "Beendigung der Session... im Gange"},
    {IDS_WAIT_TITLE, "Attendere...", "Waiting...", "Warten..."},
    {IDS_INTERNET_TIMEOUT, "Il tempo di attesa per l'operazione è scaduto.", "The operation timed out.",
     "Die Zeit für den Vorgang ist abgelaufen."},
    {IDS_INTERNET_EXTENDED_ERROR, "Il server ha rifiutato la richiesta senza indicarne il motivo.",
     "The server refused the request without saying why.",
     "Der Server hat die Anfrage ohne Angabe von Gründen abgelehnt."},
    {IDS_INTERNET_INTERNAL_ERROR, "Si è verificato un errore interno del client Internet.",
     "An internal error occurred in the internet client.",
     "Im Internet-Client ist ein interner Fehler aufgetreten."},
    {IDS_INTERNET_NAME_NOT_RESOLVED, "Non è stato possibile risolvere il nome o l'indirizzo del server.",
     "The server name or address could not be resolved.",
     "Der Name oder die Adresse des Servers konnte nicht aufgelöst werden."},
    {IDS_INTERNET_INCORRECT_USER_NAME, "Il nome utente non è valido.", "The user name is not valid.",
     "Der Benutzername ist ungültig."},
    {IDS_INTERNET_INCORRECT_PASSWORD, "La password non è valida.", "The password is not valid.",
     "Das Kennwort ist ungültig."},
    {IDS_INTERNET_CANNOT_CONNECT, "Non è stato possibile stabilire una connessione con il server.",
     "A connection with the server could not be established.",
     "Es konnte keine Verbindung mit dem Server hergestellt werden."},
    {IDS_INTERNET_CONNECTION_ABORTED, "La connessione con il server è stata interrotta in modo anomalo.",
     "The connection with the server was terminated abnormally.",
     "Die Verbindung mit dem Server wurde unerwartet beendet."},
    {IDS_INTERNET_CONNECTION_RESET, "La connessione con il server è stata reimpostata.",
     "The connection with the server was reset.", "Die Verbindung mit dem Server wurde zurückgesetzt."},
    {IDS_FTP_DROPPED, "L'operazione FTP non è stata completata perché la sessione è stata interrotta.",
     "The FTP operation was not completed because the session was aborted.",
     "Der FTP-Vorgang wurde nicht abgeschlossen, weil die Sitzung abgebrochen wurde."},
    {IDS_INTERNET_INVALID_SERVER_RESPONSE, "Il server ha inviato una risposta non valida o non riconosciuta.",
     "The server returned an invalid or unrecognized response.",
     "Der Server hat eine ungültige oder unbekannte Antwort gesendet."},
};

}  // namespace

// A linear search in which the first entry with `id` decides, so a later duplicate is never read.
std::optional<std::string> ProgramString(UINT id, Language language) {
  for (const StringResource& entry : kStrings) {
    if (entry.id != id) continue;
    // Any language other than Italian and German reads the English column.
    const char* text = language == Language::Italian  ? entry.italian
                       : language == Language::German ? entry.german
                                                      : entry.english;
    // There is no fallback to another language: a null column gives nothing even if the other
    // columns have the text.
    if (!text) return std::nullopt;
    // Copies the literal into an owned std::string.
    return std::string(text);
  }
  // An id with no entry, such as 111, gives nothing.
  return std::nullopt;
}

// Every id in the table, in ascending order and once each; the tests walk this list to find the
// string blocks.
std::vector<UINT> ProgramStringIds() {
  std::vector<UINT> ids;
  // Entries whose texts are all null are listed too.
  for (const StringResource& entry : kStrings) ids.push_back(entry.id);
  // std::unique removes only adjacent repeats, so the sort must come first: {117, 106, 117} sorts
  // to {106, 117, 117} and then becomes {106, 117}.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}
