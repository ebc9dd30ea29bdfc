// The string table in Italian, English and German, as UTF-8.
#include <algorithm>

#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

// One string in the three languages; null where a language lacks it.
struct StringResource {
  UINT id;
  const char* italian;
  const char* english;
  const char* german;
};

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
};

}  // namespace

std::optional<std::string> ProgramString(UINT id, Language language) {
  for (const StringResource& entry : kStrings) {
    if (entry.id != id) continue;
    const char* text = language == Language::Italian  ? entry.italian
                       : language == Language::German ? entry.german
                                                      : entry.english;
    if (!text) return std::nullopt;
    return std::string(text);
  }
  return std::nullopt;
}

std::vector<UINT> ProgramStringIds() {
  std::vector<UINT> ids;
  for (const StringResource& entry : kStrings) ids.push_back(entry.id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}
