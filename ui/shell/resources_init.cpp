#include "shell/resources_init.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE names a global symbol, so this lives outside any namespace.
void quillmereInitResources()
{
    Q_INIT_RESOURCE(quillmere_assets);
    Q_INIT_RESOURCE(quillmere_fonts);
}
