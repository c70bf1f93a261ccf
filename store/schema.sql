-- Tables of the delivered working (SSTBBase.db) and staging (SSTBPack.db) databases.
-- The tender database of a tender package and the project copy hold tables of the same names;
-- this file carries every column that any of them uses, so it serves all four.
PRAGMA journal_mode = DELETE;

CREATE TABLE tPrjBaseInfo (
  PrjName    TEXT,
  PrjType    TEXT,
  PrjWay     TEXT,
  PBBF       TEXT,
  CreateTime TEXT,
  TypeIndex  TEXT,
  Mac        TEXT,
  JMMac      TEXT,
  IDE        TEXT,
  JMIDE      TEXT
);

CREATE TABLE tFile (
  PrjName    TEXT,
  FileZTType INTEGER,
  FileName   TEXT,
  FileType   INTEGER,
  FilePath   TEXT,
  FileBZ     TEXT
);

CREATE TABLE tPassReview (
  PrjName   TEXT,
  psType    TEXT,
  psElement TEXT,
  Location  TEXT
);

CREATE TABLE tScoringReview (
  PrjName   TEXT,
  pfType    TEXT,
  pfElement TEXT,
  Location  TEXT
);

-- KBCol is the caption column of a tender database's bid-opening template.
CREATE TABLE tOpenBidSet (
  PrjName        TEXT,
  NodeName       TEXT,
  ControlName    TEXT,
  ControlCaption TEXT,
  ControlType    TEXT,
  DataType       TEXT,
  IsTBBJ         INTEGER,
  NodeData       TEXT,
  KBCol          TEXT
);

CREATE TABLE tZBSourceInfo (
  PrjName     TEXT,
  NodeName    TEXT,
  NodeCaption TEXT,
  NodeData    TEXT,
  ControlType INTEGER
);

-- ControlType is read from a tender database only.
CREATE TABLE tPrjSourceInfo (
  PrjName     TEXT,
  NodeName    TEXT,
  NodeCaption TEXT,
  NodeData    TEXT,
  iType       INTEGER,
  ControlType INTEGER
);

CREATE TABLE tControldict (
  controlname TEXT,
  svalue      TEXT,
  Iindex      INTEGER
);

CREATE TABLE tBaseInfoMode (
  NodeName       TEXT,
  ControlName    TEXT,
  ControlType    TEXT,
  ControlCaption TEXT,
  ConnectNode    TEXT,
  ConnectValue   TEXT,
  [IsNull]       INTEGER,
  Category       TEXT
);

CREATE INDEX idx_tFile_prj ON tFile (PrjName);
CREATE INDEX idx_tPassReview_prj ON tPassReview (PrjName);
CREATE INDEX idx_tScoringReview_prj ON tScoringReview (PrjName);
CREATE INDEX idx_tOpenBidSet_prj_node ON tOpenBidSet (PrjName, NodeName);
CREATE INDEX idx_tZBSourceInfo_prj ON tZBSourceInfo (PrjName);
CREATE INDEX idx_tPrjSourceInfo_prj ON tPrjSourceInfo (PrjName);
