#pragma once

// What the settings window says, word for word as the Python window says it
// (gui/olm_window_words.py): a test holds each kFooText here to FOO_TEXT there.
// Access keys are not part of the words; the widgets add them.

namespace velmora::words {

// The window's title, and the first word of its boxes' captions, is the game's name (ProductName).
inline constexpr wchar_t kSettingsGroupText[] = L"Ajustes del juego";
inline constexpr wchar_t kSaveText[] = L"Guardar";
inline constexpr wchar_t kPlayText[] = L"Jugar";
inline constexpr wchar_t kDontSaveText[] = L"No guardar";
inline constexpr wchar_t kCancelText[] = L"Cancelar";
inline constexpr wchar_t kAcceptText[] = L"Aceptar";
inline constexpr wchar_t kYesText[] = L"Sí";
inline constexpr wchar_t kNoText[] = L"No";

// The values offered, as their lists show them. "Nitidez" is feminine, "sombreadores" masculine.
inline constexpr wchar_t kRcasOffText[] = L"Desactivada";
inline constexpr wchar_t kRcasOnText[] = L"Activada";
inline constexpr wchar_t kShadersOffText[] = L"Desactivado";
inline constexpr wchar_t kShadersOnText[] = L"Activado";
// A value that is not offered: where it comes from and what the game makes of it.
inline constexpr wchar_t kDefaultSourceText[] = L"por defecto";
inline constexpr wchar_t kFileSourceText[] = L"archivo";
inline constexpr wchar_t kOddFpsText[] = L"en el archivo; el juego usa";
inline constexpr wchar_t kOddValueText[] = L"valor del archivo";
inline constexpr wchar_t kEmptyValueText[] = L"(vacío)";

// What a list's tip adds to its setting's explanation, and "Jugar"'s tip.
inline constexpr wchar_t kDefaultIsText[] = L"Por defecto:";
inline constexpr wchar_t kKeyInFileText[] = L"En olm.ini:";
inline constexpr wchar_t kPlayTipText[] = L"Guarda los cambios y empieza la partida (Intro).";

inline constexpr wchar_t kUnsavedText[] = L"Cambios sin guardar";
inline constexpr wchar_t kSavedText[] = L"Ajustes guardados.";
inline constexpr wchar_t kConvertedText[] = L"Archivo convertido: el juego ya lo lee entero.";
inline constexpr wchar_t kRunningText[] = L"El juego está en marcha.";
inline constexpr wchar_t kEndedWellText[] = L"La partida terminó bien.";
// Around the game's name: "El juego no llegó a iniciarse. El aviso de <game> te ha dicho por qué."
inline constexpr wchar_t kNeverStartedText[] = L"El juego no llegó a iniciarse. El aviso de";
inline constexpr wchar_t kNeverStartedWhyText[] = L"te ha dicho por qué.";
inline constexpr wchar_t kNoRunLogText[] =
    L"No quedó registro de esta partida: no se pudo escribir en la carpeta del juego. El registro de arriba es de "
    L"una partida anterior.";

// The run log.
inline constexpr wchar_t kLastLogNameText[] = L"Registro de la última partida";
inline constexpr wchar_t kPreviousLogNameText[] = L"Registro de la partida anterior";
inline constexpr wchar_t kNoLogText[] = L"Todavía no hay registro de ninguna partida.";
inline constexpr wchar_t kEmptyLogText[] = L"El juego no escribió nada en el registro.";
inline constexpr wchar_t kNoPreviousLogText[] = L"No hay registro de la partida anterior.";
inline constexpr wchar_t kLogCutText[] = L"[…] (se muestra solo el final del registro)";
inline constexpr wchar_t kShowPreviousText[] = L"Ver la partida anterior";
inline constexpr wchar_t kShowLastText[] = L"Ver la última partida";
inline constexpr wchar_t kOpenLogText[] = L"Abrir registro";
inline constexpr wchar_t kOpenFolderText[] = L"Abrir carpeta";

// "Comprobar archivos": every listed file hashed in the background, the window usable meanwhile.
inline constexpr wchar_t kCheckFilesText[] = L"Comprobar archivos";
inline constexpr wchar_t kStopCheckText[] = L"Detener";
inline constexpr wchar_t kCheckTitleText[] = L"Comprobación de los archivos del juego";
// "Comprobando los archivos: 120 de 500 (1,2 GB de 3,4 GB)"
inline constexpr wchar_t kCheckingText[] = L"Comprobando los archivos:";
inline constexpr wchar_t kCheckStoppedText[] = L"Comprobación detenida: no se ha comprobado todo.";

// "Crear informe": one file on the desktop for the game's support.
inline constexpr wchar_t kCreateReportText[] = L"Crear informe";
inline constexpr wchar_t kReportTitleText[] = L"Informe para el soporte del juego";
inline constexpr wchar_t kReportSavedText[] = L"Se ha guardado el informe en tu escritorio:";
inline constexpr wchar_t kSendReportToText[] = L"Envía este archivo a";
inline constexpr wchar_t kReportAttachText[] = L"Adjúntalo a tu mensaje: no se ha enviado nada a ningún sitio.";
inline constexpr wchar_t kReportFailedText[] = L"No se pudo guardar el informe en tu escritorio.";

// A settings file the game cannot read fully.
inline constexpr wchar_t kConvertText[] = L"Convertir el archivo";
inline constexpr wchar_t kUtf16NoticeText[] =
    L"El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y usa los valores por "
    L"defecto.";
inline constexpr wchar_t kBomNoticeText[] =
    L"El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no lee el ajuste de la primera línea.";
inline constexpr wchar_t kUnreadableFileText[] = L"El juego no puede leer bien los ajustes";
inline constexpr wchar_t kUtf16PlayText[] =
    L"El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y jugará con los valores "
    L"por defecto, no con los del archivo.";
// {named} is the hidden key in «», or the next words.
inline constexpr wchar_t kBomPlayText[] =
    L"El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no leerá el ajuste {named} y usará su valor "
    L"por defecto; los demás ajustes sí los leerá.";
inline constexpr wchar_t kFirstLineSettingText[] = L"de la primera línea";
inline constexpr wchar_t kConvertAndPlayText[] = L"Convertir y jugar";
inline constexpr wchar_t kPlayWithDefaultsText[] = L"Jugar con los valores por defecto";
inline constexpr wchar_t kPlayUnconvertedText[] = L"Jugar sin convertir";

// Questions and failures.
inline constexpr wchar_t kUnsavedQuestionText[] = L"¿Guardar los cambios antes de salir?";
inline constexpr wchar_t kSaveFailedText[] = L"No se pudieron guardar los ajustes";
inline constexpr wchar_t kConvertFailedText[] = L"No se pudo convertir el archivo";
inline constexpr wchar_t kUseConvertText[] = L"Usa el botón «Convertir el archivo».";
inline constexpr wchar_t kPlayAnywayText[] = L"¿Jugar con los ajustes que tiene el archivo?";
inline constexpr wchar_t kCannotStartText[] = L"No se puede iniciar el juego";
inline constexpr wchar_t kSystemDetailText[] = L"Detalle del sistema:";

}  // namespace velmora::words
