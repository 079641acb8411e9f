-- Demo works of the Norvex stand-in, made from the portal's demo data (database "ostrel" must be
-- loaded first): every served building, the measure catalogue, three contractors, and works of
-- March 2023 and of the month 27 days before the load for the first two buildings (codes 1001 and
-- 1002) of УК «Домострой» (INN 0276412185).
--
-- March 2023, as the import groups it:
--   building 1001: contractor 3539945576, measure 1: 10 + 5 (two sections), cost 150; measure 3: 2
--                  contractor 3533910400, measure 1: 7, cost 70
--   building 1002: contractor 3539945576, measure 4: 3 and 1.5, cost 300
--                  contractor 77123456789 (an INN of 11 digits), measure 5: 1
--   a building of УК «Жилкомсервис»: contractor 3539945576, measure 1: 99 (another organization)
-- April 2023, building 1001: contractor 3539945576, measure 2: 4 (another month).

INSERT INTO Buildings (HOUSEGUID)
SELECT HOUSEGUID FROM ostrel.Buildings WHERE org_UO_inn IS NOT NULL ORDER BY org_UO_inn, build_index_2;

INSERT INTO Build_view (build_id, location)
SELECT n.build_id, CONCAT(b.addr_town, ', ', b.addr_street_st, ' ', b.addr_street, ', д. ', b.addr_build)
  FROM Buildings n JOIN ostrel.Buildings b ON b.HOUSEGUID = n.HOUSEGUID;

INSERT INTO Measures (measure_id, facility_id, measure_name, measure_ed, measure_ed_2)
SELECT measure_id, facility_id, measure_name, measure_ed, measure_ed_2 FROM ostrel.Measures;

INSERT INTO Organizations (organization_id, INN, organization_name) VALUES
    (1, '3539945576', 'ООО «Чистый двор»'),
    (2, '3533910400', 'ООО «Лифтремонт»'),
    (3, '77123456789', 'ИП Ошибкин');

SET @b1 = (SELECT n.build_id FROM Buildings n JOIN ostrel.Buildings b ON b.HOUSEGUID = n.HOUSEGUID
            WHERE b.org_UO_inn = '0276412185' AND b.build_index_2 = 1001);
SET @b2 = (SELECT n.build_id FROM Buildings n JOIN ostrel.Buildings b ON b.HOUSEGUID = n.HOUSEGUID
            WHERE b.org_UO_inn = '0276412185' AND b.build_index_2 = 1002);
SET @b3 = (SELECT n.build_id FROM Buildings n JOIN ostrel.Buildings b ON b.HOUSEGUID = n.HOUSEGUID
            WHERE b.org_UO_inn = '3519796527' AND b.build_index_2 = 1001);
SET @recent = DATE_SUB(CURDATE(), INTERVAL 27 DAY);

INSERT INTO Demands (demand_id, org_PD_id, fact_date) VALUES
    (1, 1, '2023-03-10 10:00:00'),
    (2, 2, '2023-03-15 12:30:00'),
    (3, 1, '2023-03-20 09:00:00'),
    (4, 3, '2023-03-21 09:00:00'),
    (5, 1, '2023-03-22 09:00:00'),
    (6, 1, '2023-04-02 09:00:00'),
    (7, 1, @recent),
    (8, 2, @recent);

INSERT INTO Objects (demand_id, object_id, build_id) VALUES
    (1, 1, @b1), (2, 1, @b1), (3, 1, @b2), (4, 1, @b2), (5, 1, @b3), (6, 1, @b1), (7, 1, @b1), (8, 1, @b2);

INSERT INTO Sections (demand_id, object_id, section_id, measure_id) VALUES
    (1, 1, 1, 1), (1, 1, 2, 1), (1, 1, 3, 3),
    (2, 1, 1, 1),
    (3, 1, 1, 4), (3, 1, 2, 4),
    (4, 1, 1, 5),
    (5, 1, 1, 1),
    (6, 1, 1, 2),
    (7, 1, 1, 1),
    (8, 1, 1, 4);

INSERT INTO View_totals (demand_id, object_id, section_id, fact_value, fact_value_2, cost_SM3) VALUES
    (1, 1, 1, 10, 0, 100), (1, 1, 2, 5, 0, 50), (1, 1, 3, 2, 1, 40),
    (2, 1, 1, 7, 0, 70),
    (3, 1, 1, 3, 0, 200), (3, 1, 2, 1.5, 0, 100),
    (4, 1, 1, 1, 0, 10),
    (5, 1, 1, 99, 0, 990),
    (6, 1, 1, 4, 0, 40),
    (7, 1, 1, 12, 0, 120),
    (8, 1, 1, 2, 0, 20);
