"""What the settings windows say, word for word: this window and Velmora's own (VelmoraAjustes.exe,
src/window/window_words.h). A test holds each FOO_TEXT here to kFooText there. Access keys are no part
of the words."""

SETTINGS_GROUP_TEXT = "Ajustes del juego"
SAVE_TEXT = "Guardar"
PLAY_TEXT = "Jugar"
DONT_SAVE_TEXT = "No guardar"
CANCEL_TEXT = "Cancelar"
ACCEPT_TEXT = "Aceptar"
YES_TEXT = "Sí"
NO_TEXT = "No"

# The values offered, as their lists show them. "Nitidez" is feminine, "sombreadores" masculine.
RCAS_OFF_TEXT = "Desactivada"
RCAS_ON_TEXT = "Activada"
SHADERS_OFF_TEXT = "Desactivado"
SHADERS_ON_TEXT = "Activado"
# A value that is not offered: where it comes from and what the game makes of it.
DEFAULT_SOURCE_TEXT = "por defecto"
FILE_SOURCE_TEXT = "archivo"
ODD_FPS_TEXT = "en el archivo; el juego usa"
ODD_VALUE_TEXT = "valor del archivo"
EMPTY_VALUE_TEXT = "(vacío)"

# What a list's tip adds to its setting's explanation, and "Jugar"'s tip.
DEFAULT_IS_TEXT = "Por defecto:"
KEY_IN_FILE_TEXT = "En olm.ini:"
PLAY_TIP_TEXT = "Guarda los cambios y empieza la partida (Intro)."

UNSAVED_TEXT = "Cambios sin guardar"
SAVED_TEXT = "Ajustes guardados."
CONVERTED_TEXT = "Archivo convertido: el juego ya lo lee entero."
RUNNING_TEXT = "El juego está en marcha."
ENDED_WELL_TEXT = "La partida terminó bien."
# Around the game's name: "El juego no llegó a iniciarse. El aviso de <game> te ha dicho por qué."
NEVER_STARTED_TEXT = "El juego no llegó a iniciarse. El aviso de"
NEVER_STARTED_WHY_TEXT = "te ha dicho por qué."
NO_RUN_LOG_TEXT = ("No quedó registro de esta partida: no se pudo escribir en la carpeta del juego. El registro de "
                   "arriba es de una partida anterior.")

# The run log.
LAST_LOG_NAME_TEXT = "Registro de la última partida"
PREVIOUS_LOG_NAME_TEXT = "Registro de la partida anterior"
NO_LOG_TEXT = "Todavía no hay registro de ninguna partida."
EMPTY_LOG_TEXT = "El juego no escribió nada en el registro."
NO_PREVIOUS_LOG_TEXT = "No hay registro de la partida anterior."
LOG_CUT_TEXT = "[…] (se muestra solo el final del registro)"
SHOW_PREVIOUS_TEXT = "Ver la partida anterior"
SHOW_LAST_TEXT = "Ver la última partida"
OPEN_LOG_TEXT = "Abrir registro"
OPEN_FOLDER_TEXT = "Abrir carpeta"

# "Comprobar archivos": every listed file hashed in the background, the window usable meanwhile.
CHECK_FILES_TEXT = "Comprobar archivos"
STOP_CHECK_TEXT = "Detener"
CHECK_TITLE_TEXT = "Comprobación de los archivos del juego"
# "Comprobando los archivos: 120 de 500 (1,2 GB de 3,4 GB)"
CHECKING_TEXT = "Comprobando los archivos:"
CHECK_STOPPED_TEXT = "Comprobación detenida: no se ha comprobado todo."

# "Crear informe": one file on the desktop for the game's support.
CREATE_REPORT_TEXT = "Crear informe"
REPORT_TITLE_TEXT = "Informe para el soporte del juego"
REPORT_SAVED_TEXT = "Se ha guardado el informe en tu escritorio:"
SEND_REPORT_TO_TEXT = "Envía este archivo a"
REPORT_ATTACH_TEXT = "Adjúntalo a tu mensaje: no se ha enviado nada a ningún sitio."
REPORT_FAILED_TEXT = "No se pudo guardar el informe en tu escritorio."

# A settings file the game cannot read fully.
CONVERT_TEXT = "Convertir el archivo"
UTF16_NOTICE_TEXT = ("El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y usa los "
                     "valores por defecto.")
BOM_NOTICE_TEXT = ("El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no lee el ajuste de la primera "
                   "línea.")
UNREADABLE_FILE_TEXT = "El juego no puede leer bien los ajustes"
UTF16_PLAY_TEXT = ("El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y jugará con "
                   "los valores por defecto, no con los del archivo.")
# {named} is the hidden key in «», or the next words.
BOM_PLAY_TEXT = ("El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no leerá el ajuste {named} y "
                 "usará su valor por defecto; los demás ajustes sí los leerá.")
FIRST_LINE_SETTING_TEXT = "de la primera línea"
CONVERT_AND_PLAY_TEXT = "Convertir y jugar"
PLAY_WITH_DEFAULTS_TEXT = "Jugar con los valores por defecto"
PLAY_UNCONVERTED_TEXT = "Jugar sin convertir"

# Questions and failures.
UNSAVED_QUESTION_TEXT = "¿Guardar los cambios antes de salir?"
SAVE_FAILED_TEXT = "No se pudieron guardar los ajustes"
CONVERT_FAILED_TEXT = "No se pudo convertir el archivo"
USE_CONVERT_TEXT = "Usa el botón «Convertir el archivo»."
PLAY_ANYWAY_TEXT = "¿Jugar con los ajustes que tiene el archivo?"
CANNOT_START_TEXT = "No se puede iniciar el juego"
SYSTEM_DETAIL_TEXT = "Detalle del sistema:"
