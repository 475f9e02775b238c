#include "records/RecordBinding.h"

#include "platform/db/DataControl.h"
#include "platform/db/Database.h"

namespace kestrine {

void openAndBind(DataControl& data, const QString& path)
{
    Database::open(path);  // not kept: it only proves the file, so the control's open need not
    data.setDatabaseName(path);
    data.setRecordSource(QStringLiteral("Data"));
    data.setRecordsetType(1);
    data.refreshProven();
}

}  // namespace kestrine
