-- A stand-in for the Norvex dispatch system's database: the tables and columns that the works
-- import reads, nothing more. Loaded into the database "norvex" of the local portal's server.
CREATE TABLE Organizations (
    organization_id   INT          NOT NULL,
    INN               VARCHAR(12)  NOT NULL,
    organization_name VARCHAR(160) NOT NULL,
    PRIMARY KEY (organization_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Buildings (
    build_id  INT      NOT NULL AUTO_INCREMENT,
    HOUSEGUID CHAR(36) NOT NULL,
    PRIMARY KEY (build_id),
    UNIQUE KEY ux_house (HOUSEGUID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Build_view (
    build_id INT          NOT NULL,
    location VARCHAR(255) NOT NULL,
    PRIMARY KEY (build_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Measures (
    measure_id   INT          NOT NULL,
    facility_id  INT          NOT NULL,
    measure_name VARCHAR(255) NOT NULL,
    measure_ed   VARCHAR(20)  NOT NULL DEFAULT '',
    measure_ed_2 VARCHAR(20)  NOT NULL DEFAULT '',
    PRIMARY KEY (measure_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A request and the contractor who carried it out on fact_date.
CREATE TABLE Demands (
    demand_id INT      NOT NULL,
    org_PD_id INT      NOT NULL,
    fact_date DATETIME NULL,
    PRIMARY KEY (demand_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Objects (
    demand_id INT NOT NULL,
    object_id INT NOT NULL,
    build_id  INT NOT NULL,
    PRIMARY KEY (demand_id, object_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Sections (
    demand_id  INT NOT NULL,
    object_id  INT NOT NULL,
    section_id INT NOT NULL,
    measure_id INT NOT NULL,
    PRIMARY KEY (demand_id, object_id, section_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE View_totals (
    demand_id    INT           NOT NULL,
    object_id    INT           NOT NULL,
    section_id   INT           NOT NULL,
    fact_value   DECIMAL(19,4) NOT NULL DEFAULT 0,
    fact_value_2 DECIMAL(19,4) NOT NULL DEFAULT 0,
    cost_SM3     DECIMAL(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (demand_id, object_id, section_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
