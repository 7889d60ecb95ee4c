#!/usr/bin/env bash
# Makes the demo's project database FOLDER/qv_elecDemo.qv: a new database from the schema
# (qvhost create-project), then the rows of data/*.sql in the order of their names.
# Usage: make_project_database.sh FOLDER   (BUILD_DIR or QV_BIN_DIR name the built qvhost)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=${1:?usage: make_project_database.sh FOLDER}
bin=${QV_BIN_DIR:-${BUILD_DIR:-$here/../../build}/bin}
rm -f "$folder/qv_elecDemo.qv"
"$bin/qvhost" create-project "$folder" Demo >/dev/null
python3 - "$folder/qv_elecDemo.qv" "$here"/data/*.sql <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for script in sys.argv[2:]:
    with open(script, encoding="utf-8") as f:
        try:
            db.executescript(f.read())
        except sqlite3.Error as e:
            sys.exit(f"{script}: {e}")
db.commit()
db.close()
PY
